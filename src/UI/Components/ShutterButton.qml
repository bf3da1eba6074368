import QtQuick

// Another name for Shutter.
Shutter {}
