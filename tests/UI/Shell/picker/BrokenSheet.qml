import QtQuick
import Brelic.NoSuchModule

// A library sheet whose import is not installed: the picker must say so.
Item {}
