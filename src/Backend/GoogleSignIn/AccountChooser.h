#pragma once

#include <QString>
#include <QCoroTask>
#include <optional>

namespace brelic::google {

// The account the person picked or typed in the sheet.
struct GoogleAccountChoice {
    QString email;
    std::optional<QString> name;
    std::optional<QString> pictureUrl;

    bool operator==(const GoogleAccountChoice &) const = default;
};

// The presented part of the Google flow: a sheet that lets the person pick a
// known account or type one. The app shows it in QML; tests script it.
class AccountChooser {
public:
    virtual ~AccountChooser() = default;
    // Completes with the chosen account, or none when the person cancels.
    virtual QCoro::Task<std::optional<GoogleAccountChoice>> choose(QString clientID) = 0;
};

} // namespace brelic::google
