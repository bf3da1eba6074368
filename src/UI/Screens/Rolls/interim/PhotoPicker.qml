import QtQuick

// Interim picker: open() asks nothing; callers get picks through `picked`.
Item {
    property bool multiple: false
    signal picked(var urls)
    function open() {}
}
