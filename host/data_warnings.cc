/*
 * Words the warnings about host data and queues those about damage. Paths, area names and file
 * names go through OneLine on the way into the text. The functions ending in Warning only return
 * it, while WarnDamage hands it to AddWarningOnce, which drops a repeat while the first is still
 * unwritten.
 */
#include "host/data_warnings.h"

#include "platform/console.h"

namespace host {

std::string AreaPathWarning(const std::string& area, const std::string& path,
                            platform::DataPathRefusal why) {
  return "Warning: area " + platform::OneLine(area) + ": the path " +
         platform::OneLine(path) + " " + platform::DataPathRefusalText(why) +
         "; the area is listed with no files";
}

std::string DataPathWarning(const std::string& path, platform::DataPathRefusal why) {
  return "Warning: CONFIG.SL2: the path " + platform::OneLine(path) + " " +
         platform::DataPathRefusalText(why) + "; the list has no areas";
}

std::string DamageWarning(const std::string& file, const std::string& what) {
  // what goes in unchanged, so a caller that quotes file data in it must pass that through OneLine
  // first.
  return "Warning: " + platform::OneLine(file) + ": " + what;
}

void WarnDamage(const std::string& file, const std::string& what) {
  platform::AddWarningOnce(DamageWarning(file, what));
}

}  // namespace host
