#include "ZVFoundation/Source/System/ZVLoginItemHelper.h"

#include "ZVFoundation/Platform/Files/Private/LoginItems.h"
#include "ZVFoundation/Platform/Machine/ScriptRunner.h"
#include "ZVFoundation/Platform/Machine/SystemVersion.h"
#include "ZVFoundation/Platform/Values/NSArray.h"

namespace zv {
namespace {

constexpr std::uint32_t kLastVersionWithoutFileList = 0x104F;
constexpr const char* kApplicationExtension = "app";

bool usesFileList() {
  static const bool ZVLoginItemHelperUsingLeopard = SystemVersion::current() > kLastVersionWithoutFileList;
  return ZVLoginItemHelperUsingLeopard;
}

bool hasName(const Ref<NSURL>& item, const Ref<NSString>& name) {
  auto component = item->path()->lastPathComponent();
  if (name->pathExtension() != kApplicationExtension && component->pathExtension() == kApplicationExtension) {
    component = component->stringByDeletingPathExtension();
  }
  return component->isEqualToString(name);
}

std::optional<LSSharedFileListItem> firstItemNamed(const Ref<NSString>& name) {
  for (const LSSharedFileListItem& item : LSSharedFileListCopySnapshot()) {
    const auto url = LSSharedFileListItemResolve(item);
    if (url && hasName(url, name)) return item;
  }
  return std::nullopt;
}

/// `text` as it stands between the double quotes of a script.
Ref<NSString> escaped(const Ref<NSString>& text) {
  return text->stringByReplacingOccurrencesOfString("\\", "\\\\", NSLiteralSearch)
      ->stringByReplacingOccurrencesOfString("\"", "\\\"", NSLiteralSearch);
}

template <class... Arguments>
Ref<NSObject> tellSystemEvents(const char* command, const Arguments&... arguments) {
  return ScriptRunner::slot().get()->execute(NSString::stringWithFormat(
      "tell application \"System Events\"\r%@\rend tell", NSString::stringWithFormat(command, arguments...)));
}

}  // namespace

bool ZVLoginItemHelper::addLoginItem(const Ref<NSString>& path, bool hide) {
  if (!path || path->length() == 0) return false;
  if (usesFileList()) return LSSharedFileListInsertItemURL(NSURL::fileURLWithPath(path), hide);
  return tellSystemEvents(
             "make new login item at end of login items with properties {path:\"%@\", hidden:%@}",
             escaped(path), hide ? "YES" : "NO") != nullptr;
}

bool ZVLoginItemHelper::isNameInLoginItem(const Ref<NSString>& name) {
  if (!name) return false;
  if (usesFileList()) return firstItemNamed(name).has_value();
  const auto names = cast<NSArray>(tellSystemEvents("get name of login items"));
  return names && names->containsObject(name);
}

bool ZVLoginItemHelper::removeLoginItem(const Ref<NSString>& name) {
  if (!name) return false;
  if (!usesFileList()) return tellSystemEvents("delete login item \"%@\"", escaped(name)) != nullptr;
  const auto item = firstItemNamed(name);
  return item && LSSharedFileListItemRemove(*item);
}

}  // namespace zv
