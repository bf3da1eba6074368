#pragma once
#include "pch.h"
#include "pch_quick.h"
