#pragma once
#include "pch_coro.h"
#include <QtNetwork>
#include <QtGui/QImage>
#include <QtGui/QImageReader>
#include <QtConcurrent>
