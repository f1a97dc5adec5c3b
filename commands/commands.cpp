// In progress.
#include "commands/commands.h"
