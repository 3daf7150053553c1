/*
 * Reads the computer's name, its serial number and the source of its UUID from files under the
 * system root. Each value has an order of preference, where a source that gives nothing leads to
 * the next one and at last to nil. Nothing is cached, so the UUID is computed anew on each call
 * and stays the same only while the machine identifier does.
 */
#include "ZVFoundation/Platform/Machine/Private/MachineIdentity.h"

#include <glib.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <algorithm>

#include "ZVFoundation/Platform/Machine/Private/SystemFiles.h"
#include "ZVFoundation/Platform/Machine/SystemRoot.h"
#include "ZVFoundation/Platform/Objects/CHandle.h"
#include "ZVFoundation/Platform/Values/CFUUID.h"

namespace zv {
namespace {

/// What is hashed under the machine identifier. Changing it gives every computer another UUID.
constexpr std::string_view kUUIDPurpose = "ZVFoundation platform UUID";
constexpr std::size_t kMachineIdentifierDigits = 32;

std::string prettyHostName() {
  const std::string info = readSystemFile(SystemRoot::current() / "etc/machine-info").value_or("");
  const std::string quoted(valueAfterLabel(info, "PRETTY_HOSTNAME="));
  // The value may be quoted as in a shell. Unbalanced quotes make this return null, which counts
  // as no pretty name, so the host name is used instead.
  const CHandle<char, g_free> name(g_shell_unquote(quoted.c_str(), nullptr));
  return name ? name.get() : "";
}

std::string hostName() {
  return readAttribute(SystemRoot::current() / "proc/sys/kernel/hostname").value_or("");
}

/// Images and first boots leave the file empty or hold a word in it, which identifies nothing.
std::optional<std::string> machineIdentifier() {
  for (const char* file : {"etc/machine-id", "var/lib/dbus/machine-id"}) {
    std::string digits = readAttribute(SystemRoot::current() / file).value_or("");
    // A file that fails this test does not end the search; the next one is still tried.
    if (digits.size() == kMachineIdentifierDigits &&
        std::ranges::all_of(digits, [](char digit) { return g_ascii_isxdigit(digit); })) {
      return digits;
    }
  }
  return std::nullopt;
}

Ref<NSString> platformUUID() {
  const auto key = machineIdentifier();
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  if (!key || !HMAC(EVP_sha256(), key->data(), static_cast<int>(key->size()),
                    reinterpret_cast<const unsigned char*>(kUUIDPurpose.data()), kUUIDPurpose.size(),
                    digest.data(), nullptr)) {
    return nullptr;
  }

  CFUUID uuid;
  // The digest is longer than a UUID, so only its first bytes are kept.
  std::copy_n(digest.begin(), uuid.size(), uuid.begin());
  // The version and variant bits of RFC 4122, as for a random UUID.
  uuid[6] = (uuid[6] & 0x0F) | 0x40;
  // Keeps the low six bits and sets the top two to 10, so 0x12 becomes 0x92 and 0xFF becomes 0xBF.
  uuid[8] = (uuid[8] & 0x3F) | 0x80;
  return CFUUIDCreateString(uuid);
}

}  // namespace

Ref<NSString> SCDynamicStoreCopyComputerName() {
  std::string name = prettyHostName();
  if (name.empty()) name = hostName();
  return name.empty() ? nullptr : Ref<NSString>(name);
}

bool hasDeviceRegistry() { return isPresent(SystemRoot::current() / "sys/class"); }

Ref<NSData> serialNumberProperty() {
  const auto root = SystemRoot::current();
  auto bytes = readSystemFile(root / "sys/firmware/devicetree/base/serial-number");
  if (!bytes) bytes = readAttribute(root / "sys/class/dmi/id/product_serial");
  return bytes ? NSData::dataWithBytes(*bytes) : nullptr;
}

Ref<NSDictionary> systemProfile(const Ref<NSString>& dataType) {
  if (dataType != kHardwareProfileType) return nullptr;
  const auto uuid = platformUUID();
  // Without a UUID the report is empty rather than nil, which is kept for unknown types.
  return uuid ? NSDictionary::dictionary({{kPlatformUUIDKey, uuid}}) : NSDictionary::dictionary();
}

}  // namespace zv
