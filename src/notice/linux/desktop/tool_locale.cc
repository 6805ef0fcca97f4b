#include "notice/linux/desktop/tool_locale.h"

#include <langinfo.h>

#include <clocale>
#include <cstring>

ToolLocale tool_locale() {
  // newlocale reads LC_ALL, each LC_* and LANG as setlocale does, and fails
  // as it does when any category's locale is missing.
  const locale_t loaded = newlocale(LC_ALL_MASK, "", nullptr);
  if (loaded == nullptr) {
    return ToolLocale::NotLoaded;
  }
  // Asked while in use: nl_langinfo_l answers the C locale's character set
  // in a static program.
  const locale_t ours = uselocale(loaded);
  const bool utf8 = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  uselocale(ours);
  freelocale(loaded);
  return utf8 ? ToolLocale::Utf8 : ToolLocale::OtherText;
}
