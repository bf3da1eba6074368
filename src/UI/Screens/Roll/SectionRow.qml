import QtQuick

// The title of a day, or of the uploads.
RollRow {
    id: row
    required property string label
    property string heading: label
    property string headingName: "section"

    SectionHeader {
        objectName: row.headingName
        width: row.width
        label: row.heading
    }
}
