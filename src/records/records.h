// Every record of the application with its JSON forms.
#pragma once

#include "records/ai_squad.h"
#include "records/api_bodies.h"
#include "records/clearable.h"
#include "records/export.h"
#include "records/json_text.h"
#include "records/popup.h"
#include "records/settings.h"
#include "records/snapshot.h"
#include "records/task.h"
#include "records/task_inputs.h"
