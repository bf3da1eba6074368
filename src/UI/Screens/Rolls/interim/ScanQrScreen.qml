import QtQuick

// Interim scanner placeholder with the scanner's callbacks.
Rectangle {
    signal close()
    signal codeScanned(string code)
    color: "black"
}
