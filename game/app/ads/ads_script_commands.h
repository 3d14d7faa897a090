#pragma once
// Driver-script commands for the adverts, over the engine's recording ad service:
//
//   ads interstitial|rewarded loaded|failed [DELAY]   how that kind's next loads answer, and
//                                                     after how many seconds
//   ads rewarded reward|closed                        how a shown video ends: it pays, or it
//                                                     is closed early
//   ads thread main|worker                            where notifications are delivered
//   expect-ads interstitial|rewarded requested|shown N
//   kill-self                                         the process ends at once (SIGKILL), as
//                                                     a crash or a killed app would
//
// A failed expectation ends the run with status 1 and names what was expected and seen.

namespace engine {
class Engine;
}

namespace tharnvale {

void RegisterAdsScriptCommands(engine::Engine& engine);

}  // namespace tharnvale
