# The roll screen's views: the screen, its header and bars, its tiles.
list(APPEND ROLL_QML
  GroupScreen.qml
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
# The shutter opens the camera flow.
list(APPEND ROLL_LIBS brelic_screens_camera brelic_screens_cameraplugin)
list(APPEND ROLL_IMPORTS Brelic.Screens.Camera)
