// In progress.
#include "app/program.h"
