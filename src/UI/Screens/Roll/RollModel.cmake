# The roll screen's view model, its rows and its texts.
list(APPEND ROLL_SOURCES
  GroupUiState.h
  GroupRows.h GroupRows.cpp
  GroupViewModel.h GroupViewModel.cpp)
list(APPEND ROLL_LIBS brelic_reactive brelic_photo_picking)
