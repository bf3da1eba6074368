# The roll screen's views: the screen, its header and bars, its tiles.
list(APPEND ROLL_QML
  PhotoPressArea.qml
  RingGlyph.qml
  SectionHeader.qml
  BulkProgressBar.qml
  SelectionTopBar.qml
  GroupHeader.qml
  HeroTile.qml
  PhotoTile.qml
  PendingTile.qml
  EmptyRoll.qml)
