#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <optional>

namespace brelic::InviteCodes {

// The 30 invite characters: A-Z and 2-9 without I, O, S and 5.
const QList<QChar> &alphabet();

// A fresh random code of `length` alphabet characters from the system CSPRNG.
QString generate(int length);

// Trimmed of white space, upper-cased, spaces, hyphens and underscores removed.
// Not cut and not checked against the alphabet.
QString normalise(const QString &text);

// True when a (normalised) code is non-empty and made only of A-Z and 0-9, so
// it is safe to use as a document id. Says nothing about the invite alphabet.
bool isWellFormed(const QString &code);

// The six-character code a link (or a bare code) names by its last path
// component, or none when that is not a valid code.
std::optional<QString> fromLink(const QString &text);

// The join link shared for a code: "https://", the invite-link host, "/join/"
// and the code.
QString joinLink(const QString &code);

} // namespace brelic::InviteCodes
