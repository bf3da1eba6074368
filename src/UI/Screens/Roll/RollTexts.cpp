#include "RollTexts.h"

namespace brelic::ui {

QString firstWord(const QString &text)
{
    const auto pieces = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return pieces.isEmpty() ? text : pieces.first();
}

} // namespace brelic::ui
