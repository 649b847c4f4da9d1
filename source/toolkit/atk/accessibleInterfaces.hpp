// The ATK interfaces the node types implement, one file each.
#pragma once

#include <glib.h>

namespace toolkit::atk {

void initComponentInterface(gpointer interface, gpointer data);
void initTextInterface(gpointer interface, gpointer data);
void initEditableTextInterface(gpointer interface, gpointer data);
void initActionInterface(gpointer interface, gpointer data);

}  // namespace toolkit::atk
