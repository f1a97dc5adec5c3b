// In progress.
#include "app/keyboard.h"
