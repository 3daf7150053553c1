#include "ZVFoundation/Platform/Values/CFUUID.h"

#include <uuid/uuid.h>

namespace zv {

CFUUID CFUUIDCreate() {
  CFUUID uuid{};
  uuid_generate_random(uuid.data());
  return uuid;
}

Ref<NSString> CFUUIDCreateString(const CFUUID& uuid) {
  char text[UUID_STR_LEN];
  uuid_unparse_upper(uuid.data(), text);
  return text;
}

}  // namespace zv
