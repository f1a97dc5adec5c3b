// In progress.
#include "app/window_description.h"
