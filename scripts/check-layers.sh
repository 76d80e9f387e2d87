#!/bin/bash
# Checks that includes point down the layers: engine/ knows nothing of the game or the executable,
# game/ uses the engine only (no window, GL, physics or HTTP library headers, nothing of app/), and
# game/core, the bottom of the game, includes nothing else of the game, and the folders of the level's
# pieces (combat, grid, world, input, settings, slingshot) reach the level's controller in game/flow
# only through the seams of game/core (LevelPhase, LevelEvents, GameHaptics), never by including it.
# Of them only the shop widgets of grid may use the screens and the ad front; any of them may reach the
# world's outside services (game/monetization/GameServices.h), as the settings panel's links do.
# Usage: scripts/check-layers.sh [SOURCE_DIR]; prints each offending line and exits 1 when there is one.
set -u
root="${1:-$(cd "$(dirname "$0")/.." && pwd)}"
cd "$root" || exit 2
status=0
report() {  # report DESCRIPTION FOLDER PATTERN [FILTER]
  local found
  found=$(grep -rnE --include='*.h' --include='*.cpp' "$3" "$2" | { if [ $# -ge 4 ]; then grep -vE "$4"; else cat; fi; })
  if [ -n "$found" ]; then
    echo "$1:"
    echo "$found"
    status=1
  fi
}
report "engine/ includes the game or the executable" engine '^\s*#\s*include\s*[<"](game|app)/'
report "game/ includes the executable" game '^\s*#\s*include\s*[<"]app/'
report "game/ includes a library behind the engine" game \
  '^\s*#\s*include\s*[<"](SDL|GL/|glad|btBullet|Bullet|BulletCollision|BulletDynamics|LinearMath|curl/)'
report "game/core includes another folder of the game" game/core '^\s*#\s*include\s*[<"]game/' \
  '#\s*include\s*[<"]game/core/'
for folder in combat grid world input settings slingshot; do
  report "game/$folder includes the level's controller (game/flow)" "game/$folder" '^\s*#\s*include\s*[<"]game/flow/'
done
for folder in combat world input settings slingshot; do
  report "game/$folder includes the screens, the level sequencing or the fronts" "game/$folder" \
    '^\s*#\s*include\s*[<"]game/(ui|levels|monetization)/' 'game/monetization/GameServices\.h'
done
exit $status
