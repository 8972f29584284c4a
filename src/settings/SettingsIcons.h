#pragma once
// The program's icons: the desktop's icon theme first, drawn fallbacks
// where the theme has none, so every button and row shows an icon.

#include "settings/TaskRows.h"

#include <QIcon>

namespace zk::settings {

enum class ToolIcon { New, Run, Stop, Properties, Delete, Pause, Resume, ViewLog };

QIcon toolIcon(ToolIcon which);
QIcon rowIcon(RowIcon which);
// The product's own icon (window icon, about box, picture panel).
QIcon productIcon();

} // namespace zk::settings
