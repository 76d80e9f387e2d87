#pragma once

namespace Pelmora::Slingshot {
// Registers the components of the slingshot mode and the methods its interface may call.
void RegisterSlingshotTypes();
// Restores the mode's class-wide values (singletons, the ford).
void ResetSlingshotClassState();
}  // namespace Pelmora::Slingshot
