#pragma once

// Every value type of the domain in one include.
#include "Domain/ActivityEvent.h"
#include "Domain/Enums.h"
#include "Domain/Group.h"
#include "Domain/Member.h"
#include "Domain/NotificationPrefs.h"
#include "Domain/PendingUpload.h"
#include "Domain/Photo.h"
#include "Domain/PhotoFilter.h"
#include "Domain/TimelineItem.h"
#include "Domain/User.h"
