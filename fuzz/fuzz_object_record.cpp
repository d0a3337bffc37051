// The local object store's record reader on any bytes: an object or one of its two
// errors. Each input is also tried as the fields of a sound record (the MD5 sealed), so
// the field readers of the stored classes are reached.
#include <cstddef>
#include <cstdint>

#include "saves/object_record.h"

using namespace Kestrix::Saves;

namespace {

template <class T>
void ReadAs(ByteView bytes) {
  try {
    const T object = ReadObjectRecord<T>(bytes);
    // What reads must write back to a record that reads the same.
    const T again = ReadObjectRecord<T>(WriteObjectRecord(object));
    if (ObjectRecord<T>::Write(again) != ObjectRecord<T>::Write(object)) __builtin_trap();
  } catch (const DamagedObjectRecord&) {
  } catch (const InvalidObjectType&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const ByteView input(data, size);
  ReadAs<Statistic>(input);
  ReadAs<CarDataCollection>(input);
  nlohmann::json fields;
  try {
    // Even without exceptions the reader throws for sizes it refuses to allocate.
    fields = nlohmann::json::from_cbor(data, data + size, true, false);
  } catch (const nlohmann::json::exception&) {
    return 0;
  }
  if (fields.is_discarded()) return 0;
  ReadAs<Statistic>(EncodeObjectRecord(ObjectRecord<Statistic>::kClass, fields));
  ReadAs<CarDataCollection>(EncodeObjectRecord(ObjectRecord<CarDataCollection>::kClass, fields));
  return 0;
}
