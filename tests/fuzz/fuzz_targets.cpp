#include "fuzz_targets.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/engine.h"
#include "engine/core/json_text.h"
#include "engine/core/log.h"
#include "engine/core/scenes.h"
#include "engine/core/text/number_text.h"
#include "engine/nav/nav_cache.h"
#include "engine/net/message.h"
#include "engine/net/message_view.h"
#include "engine/runner/options.h"
#include "engine/runner/script.h"
#include "game/data/model/char_info.h"
#include "game/data/model/character_wrapper_data.h"
#include "game/data/model/meta_item.h"
#include "game/data/storages/meta_item_storage.h"
#include "game/data/strings/color_text.h"
#include "game/data/strings/item_string.h"
#include "game/data/strings/text_split.h"
#include "game/online/db_reading.h"
#include "game/online/stream_wire.h"
#include "game/progression/record_codec.h"
#include "game/progression/save_formats.h"

namespace tharnvale::fuzz {
namespace {

// One quiet engine over the game's assets for the targets that build into a world.
engine::Engine& World() {
    static engine::Engine* world = [] {
        engine::Log::SetStderr(false);
        return new engine::Engine();  // kept for the process: libFuzzer never returns
    }();
    return *world;
}

std::vector<std::string> Lines(std::string_view input) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= input.size()) {
        const size_t end = input.find('\n', start);
        out.emplace_back(input.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return out;
}

// Asset files: scenes, templates, windows, data tables and animator controllers are all
// read by one JSON reader and then built.
void AssetJson(std::string_view input) {
    std::string error;
    const auto json = engine::ParseJsonText(input, "fuzz.json", &error);
    Require(json.has_value() != !error.empty(), "a JSON read either succeeds or says why");
    if (!json) return;
    engine::AnimatorController::FromJson(*json, "fuzz", "animators/fuzz.json", &error);
    engine::Engine& world = World();
    world.scenes().BuildScene(*json, "scenes/fuzz.json", &error);
    world.Frame(1.0f / 60.0f);  // the built scene's hooks run, then it is replaced next time
}

void Script(std::string_view input) {
    std::string error;
    const auto lines = engine::ScriptDriver::Parse(std::string(input), "fuzz.txt", &error);
    if (!lines) return;
    World().System<engine::ScriptDriver>().Validate(*lines, "fuzz.txt", &error);
}

void RunOptions(std::string_view input) {
    engine::ParseRunOptions(Lines(input));
}

// The stored settings and account records, as read back from the settings store.
void StoredRecords(std::string_view input) {
    std::string error;
    if (const auto settings = DecodeSettingsRecord(input, &error)) {
        const auto again = DecodeSettingsRecord(EncodeSettingsRecord(*settings), &error);
        Require(again && *again == *settings, "a settings record reads back as written");
    }
    if (const auto account = DecodeAccountRecord(input, &error)) {
        const auto again = DecodeAccountRecord(EncodeAccountRecord(*account), &error);
        Require(again && *again == *account, "an account record reads back as written");
    }
}

void Numbers(std::string_view input) {
    engine::NumberText::ParseInt(input);
    engine::NumberText::ParseInt32(input);
    engine::NumberText::ParseDouble(input);
    if (const auto f = engine::NumberText::ParseFloat(input)) {
        const std::string text = engine::NumberText::FormatFloat(*f);
        Require(engine::NumberText::ParseFloat(text).has_value(), "a written float reads back");
        engine::NumberText::FormatFixed(*f, static_cast<int>(input.size() % 12));
    }
}

// Saved and sent text formats of the game: appearance strings, colours, item lists.
void GameStrings(std::string_view input) {
    static const MetaItemStorage items = [] {
        MetaItemStorage s;
        s.Items.push_back(std::make_shared<MetaResourcesObject>(23121));
        s.Items.push_back(std::make_shared<MetaItemObject>(22));
        return s;
    }();
    std::string error;
    // The skin colour is written with two decimals: after one save the look is in its
    // written form, and from there every save reads back as it was.
    if (const auto look = CharacterWrapperData::Parse(input, &error)) {
        const auto saved = CharacterWrapperData::Parse(look->SerializeData(), &error);
        Require(saved.has_value(), "a written appearance string reads back");
        Require(saved->BlendShapes == look->BlendShapes, "blend weights read as they are written");
        const auto again = CharacterWrapperData::Parse(saved->SerializeData(), &error);
        Require(again && *again == *saved, "an appearance string reads back as written");
    }
    ParseColor(input, &error);
    ParseIntList(input, &error);
    const std::vector<std::string> texts = Lines(input);
    DeserializeItemContainers(texts, items, &error);
    DeserializeItemContainers(texts, texts, items, &error);
    DeserializeEquipment(texts, items, &error);
    CharInfo info;
    info.SetSpells(input, &error);
    info.SetAttunedSpells(input, &error);
    if (const auto position = ReadPositionText(input, &error)) {
        const auto text = MakePositionText(*position);
        Require(text && ReadPositionText(*text), "a position text reads back as written");
    }
    if (const auto keys = ReadKeyList(input, &error))
        Require(ReadKeyList(JoinInts(*keys, '_')) == keys, "a key list reads back as written");
}

// Navigation meshes cached in the profile folder, read back from a file.
void NavCache(std::string_view input) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tharnvale-fuzz-navcache-" + std::to_string(::getpid()) + ".bin");
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(input.data(), static_cast<std::streamsize>(input.size()));
    std::string problem;
    uint64_t key = 0;
    if (input.size() >= 24) std::memcpy(&key, input.data() + 16, sizeof key);
    engine::ReadNavCache(file, key, problem);
    // Every run of the seeds would leave one behind otherwise.
    std::error_code ignored;
    std::filesystem::remove(file, ignored);
}

// A packet's plaintext as a server or client reads it: a message decodes whole or not at
// all, and what decodes encodes back to the same message.
void NetMessage(std::string_view input) {
    std::string error;
    const auto message = engine::net::Decode(input, &error);
    Require(message.has_value() != !error.empty(), "a decode either succeeds or says why");
    // A server that keeps values raw takes and refuses the same packets.
    std::string rawError;
    const auto raw = engine::net::Decode(
        input, &rawError, [](engine::net::MessageKind, std::string_view) { return true; });
    Require(raw.has_value() == message.has_value(),
            "a message decodes with its values kept raw as it does without");
    // A relay that reads in place takes and refuses the same packets, and the fields it
    // reads are the decoder's.
    engine::net::MessageView view;
    std::string viewError;
    const bool inPlace = engine::net::DecodeInPlace(input, &view, &viewError);
    Require(inPlace == message.has_value(), "a message reads in place as it decodes");
    Require(inPlace != !viewError.empty(), "a read in place either succeeds or says why");
    if (!message) return;
    const engine::net::Message fromView = engine::net::ToMessage(view);
    Require(fromView.kind == message->kind && fromView.request == message->request &&
                fromView.body == message->body,
            "a message read in place holds what the decoder reads");
    const auto again = engine::net::Decode(engine::net::Encode(*message), &error);
    Require(again && again->kind == message->kind && again->request == message->request &&
                again->body == message->body,
            "a decoded message encodes back to itself");
    const auto passedOn = engine::net::Decode(engine::net::Encode(*raw), &error);
    Require(passedOn && passedOn->body == message->body,
            "a message with raw values encodes back to itself");
}

// Rows of the realtime database as another session may have written them ("path=value",
// one a line, any bytes in keys and values), read through the game's readers of stored
// values and of the text formats the character list hands on. None of them may throw.
void StoredRows(std::string_view input) {
    static const bool quiet = [] {
        engine::Log::SetStderr(false);
        return true;
    }();
    (void)quiet;
    nlohmann::json tree = nlohmann::json::object();
    for (const std::string& line : Lines(input)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos || equals == 0) continue;
        nlohmann::json* node = &tree;
        for (std::string_view key : SplitText(std::string_view(line).substr(0, equals), '/')) {
            if (!node->is_object()) *node = nlohmann::json::object();
            node = &(*node)[std::string(key)];
        }
        const std::string value = line.substr(equals + 1);
        if (const auto number = engine::NumberText::ParseInt(value))
            *node = *number;
        else
            *node = value;
    }
    static const MetaItemStorage items;
    std::string error;
    std::vector<engine::db::Snapshot> pending{engine::db::Snapshot("Ch", tree)};
    while (!pending.empty()) {
        const engine::db::Snapshot node = std::move(pending.back());
        pending.pop_back();
        db_reading::ReadInt(node, "Ch/" + node.key());
        db_reading::ReadInt(node, "Ch/" + node.key(), 0);
        const std::string text = db_reading::ReadText(node, "Ch/" + node.key());
        db_reading::IsGuidText(node.key());
        db_reading::IsKeyText(node.key());
        CharacterWrapperData::Parse(text, &error);
        DeserializeEquipment({text}, items, &error);
        for (engine::db::Snapshot& child : node.Children()) pending.push_back(std::move(child));
    }
}

bool SameArgs(const StreamCallArgs& a, const StreamCallArgs& b) {
    auto sameVectors = [](const std::vector<engine::Vector3>& x,
                          const std::vector<engine::Vector3>& y) {
        if (x.size() != y.size()) return false;
        for (std::size_t i = 0; i < x.size(); ++i)
            if (x[i].x != y[i].x || x[i].y != y[i].y || x[i].z != y[i].z) return false;
        return true;
    };
    const bool sameRotation =
        a.rotation.has_value() == b.rotation.has_value() &&
        (!a.rotation || (a.rotation->x == b.rotation->x && a.rotation->y == b.rotation->y &&
                         a.rotation->z == b.rotation->z && a.rotation->w == b.rotation->w));
    return a.strings == b.strings && a.ints == b.ints && a.floats == b.floats &&
           sameVectors(a.vectors, b.vectors) && sameRotation && a.flag == b.flag &&
           a.intArray == b.intArray && a.stringArray == b.stringArray;
}

// A call or record a peer sends a stream: the message's name on the first line, its
// arguments as JSON after it ("record" names a stream record). What decodes encodes back to
// the same call with the same arguments; what does not says why.
void StreamCalls(std::string_view input) {
    const std::size_t newline = input.find('\n');
    const std::string name(input.substr(0, newline));
    const nlohmann::json args =
        newline == std::string_view::npos
            ? nlohmann::json()
            : nlohmann::json::parse(input.substr(newline + 1), nullptr, false);
    std::string error;
    if (name == "record") {
        const auto record = DecodeStreamRecord(args, &error);
        Require(record.has_value() == error.empty(), "a record decodes or says why");
        if (!record) return;
        const auto again = DecodeStreamRecord(EncodeStreamRecord(*record), &error);
        Require(again && EncodeStreamRecord(*again) == EncodeStreamRecord(*record),
                "a decoded record encodes back to itself");
        return;
    }
    const auto call = DecodeStreamCall(name, args, &error);
    Require(call.has_value() == error.empty(), "a call decodes or says why");
    if (!call) return;
    const auto again = DecodeStreamCall(StreamMessageName(call->call),
                                        EncodeStreamArgs(call->call, call->args), &error);
    Require(again && again->call == call->call && SameArgs(again->args, call->args),
            "a decoded call encodes back to itself");
}

const FuzzTarget kTargets[] = {
    {"asset_json", AssetJson},         {"script", Script},          {"run_options", RunOptions},
    {"stored_records", StoredRecords}, {"numbers", Numbers},        {"game_strings", GameStrings},
    {"nav_cache", NavCache},           {"net_message", NetMessage}, {"stored_rows", StoredRows},
    {"stream_call", StreamCalls},
};

}  // namespace

std::span<const FuzzTarget> FuzzTargets() {
    return kTargets;
}

void Require(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", what);
    std::abort();
}

}  // namespace tharnvale::fuzz
