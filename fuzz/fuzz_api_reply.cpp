// The game server's replies as the client reads them: any text ends in a record or in
// "not that record", never a crash. These texts come from the network.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "api/records.h"

using namespace Redirar;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)Json::Read<UserIntroResponseData>(text);
  (void)Json::Read<CreateUserResponseData>(text);
  (void)Json::Read<GhostsResponseData>(text);
  (void)Json::Read<RoomFinishResponseData>(text);
  (void)Json::Read<UploadTimeResponseData>(text);
  (void)Json::ReadWrapped<LeaderboardsResponseData>("items", text);
  (void)Json::ReadWrapped<RoomRaceTimesResponseData>("times", text);
  return 0;
}
