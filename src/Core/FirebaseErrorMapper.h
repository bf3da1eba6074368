#pragma once

#include "Core/AppError.h"

#include <exception>

namespace brelic {

class PlatformError;
struct ImageStoreError;

// Turns any failure that reaches a repository's boundary into the AppError a
// user sees. Never fails; safe on any thread.
namespace FirebaseErrorMapper {

// The rules in order: AppErrorException, ImageStoreError, PlatformError by
// domain and code, then unknown with the error's description.
AppError map(std::exception_ptr error);

// Dispatches on the dynamic type, so the same rules apply.
AppError map(const std::exception &error);

// Inside a catch block: maps the exception being handled.
AppError mapCurrent();

} // namespace FirebaseErrorMapper

} // namespace brelic
