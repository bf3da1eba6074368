# The roll settings: their view model, texts and screen.
list(APPEND ROLL_SOURCES
  GroupSettingsViewModel.h GroupSettingsViewModel.cpp
  GroupSettingsTexts.h GroupSettingsTexts.cpp)
list(APPEND ROLL_QML
  GroupSettingsScreen.qml SettingsRow.qml SettingsRowLabel.qml SettingsDivider.qml GroupDraftFields.qml)
list(APPEND ROLL_LIBS brelic_reactive brelic_photo_picking)
