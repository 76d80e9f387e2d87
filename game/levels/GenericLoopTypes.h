#pragma once

// Registers the component types and bindable methods of the generic level loop, its screens, the
// shared utilities and the developer tools.
void RegisterGenericLoopTypes();
