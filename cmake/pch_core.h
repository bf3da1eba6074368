#pragma once
#include <QtCore>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>
