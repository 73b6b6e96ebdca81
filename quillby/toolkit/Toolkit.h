// SPDX-License-Identifier: MIT
#pragma once

// Everything a screen is written against.
#include "quillby/toolkit/Application.h"
#include "quillby/toolkit/CheckBox.h"
#include "quillby/toolkit/CommandButton.h"
#include "quillby/toolkit/Control.h"
#include "quillby/toolkit/ControlArray.h"
#include "quillby/toolkit/DataGrid.h"
#include "quillby/toolkit/Label.h"
#include "quillby/toolkit/MsgBox.h"
#include "quillby/toolkit/Screen.h"
#include "quillby/toolkit/SyncHost.h"
#include "quillby/toolkit/TextBox.h"
