// In progress.
#include "services/message_box.h"
