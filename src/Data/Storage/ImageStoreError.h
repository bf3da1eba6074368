#pragma once

// The object store's error type lives in Core, beside the mapper that turns
// it into an AppError; this name stays for the store's own users.
#include "Core/ImageStoreError.h"
