#pragma once
// The appearance tables around the character's look: face shapes, hair, head objects, the
// bare body parts shown when nothing is worn, and the body segments.

#include <string>
#include <vector>

#include "game/data/json/json_fields.h"

namespace tharnvale {

struct BlendShape {
    std::string name = "Shape with out name";
    float value = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("name", s.name);
        v("value", s.value);
    }
};
THARNVALE_RECORD_JSON(BlendShape)

struct MetaHair {
    std::string Atlas;
    int Gender = 0;
    std::string IconName;
    int ID = 0;
    // Pool template id.
    int PrefabID = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("ID", s.ID);
        v("Gender", s.Gender);
        v("PrefabID", s.PrefabID);
        v("Atlas", s.Atlas);
        v("IconName", s.IconName);
    }
};
THARNVALE_RECORD_JSON(MetaHair)

struct MetaSpecialObject {
    std::string Atlas;
    int Gender = 0;
    std::string IconName;
    int ID = 0;
    int PrefabID = 0;
    // Which of the two head-object slots it fits: 0 first, 1 second.
    int Slot = 0;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("ID", s.ID);
        v("Gender", s.Gender);
        v("Slot", s.Slot);
        v("PrefabID", s.PrefabID);
        v("Atlas", s.Atlas);
        v("IconName", s.IconName);
    }
};
THARNVALE_RECORD_JSON(MetaSpecialObject)

struct DefaultWearSets {
    // Per wear slot, the pool template of the bare body part; -1 (or 0) for none.
    std::vector<int> defaultItemIds;

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("defaultItemIds", s.defaultItemIds);
    }
};
THARNVALE_RECORD_JSON(DefaultWearSets)

struct BodySegmentInfo {
    // Pool template of the segment, per gender.
    std::vector<int> segmentMF = std::vector<int>(2, -1);

    template <class Self, class V>
    static void Fields(Self& s, V& v) {
        v("segmentMF", s.segmentMF);
    }
};
THARNVALE_RECORD_JSON(BodySegmentInfo)

}  // namespace tharnvale
