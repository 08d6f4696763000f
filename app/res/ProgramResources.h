#pragma once

// The resource table of the program: the images rendered from app/res/skin, the command bars'
// tool bars and the dialog templates by number. The program registers it at start-up; tests and
// probe programs that show its screens register it too.

#include "platform/ui/ResourceTable.h"

namespace kv::res {

const ui::ResourceTable& programResources();

} // namespace kv::res
