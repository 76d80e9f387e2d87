#!/usr/bin/env bash
# Installs what is missing, builds the release build and measures the speed figures side by side in one
# run: the simulator as a whole process, the crowd step beside plain Bullet, the Stress scene beside a bare
# instanced draw and the first frame beside a bare window. Prints one table (figure, measured, goal) and
# keeps each benchmark's own output in build/release/bench-results/.
# Without a display the window figures run under xvfb-run (installed by install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "${BENCH_BUILD_JOBS:-$(nproc)}"
out=build/release/bench-results
mkdir -p "$out"
bench=build/release/bench

echo "simulator (whole process, Level 1) ..."
"$bench/bench_simbench" --benchmark_filter='BM_SimProcess' --benchmark_out="$out/sim.json" \
  --benchmark_out_format=json >"$out/sim.log" 2>&1
echo "crowd step beside plain Bullet (200 and 1,000 units) ..."
"$bench/bench_stepratiobench" --benchmark_out="$out/step.json" --benchmark_out_format=json \
  >"$out/step.log" 2>&1
echo "Stress scene and first frame (software GL when there is no GPU) ..."
render=("$bench/bench_renderbench" --benchmark_filter='^$')
if [ -z "${DISPLAY:-}" ]; then
  render=(xvfb-run -a -s "-screen 0 1280x1400x24" "${render[@]}")
fi
SDL_AUDIODRIVER=dummy "${render[@]}" >"$out/render.log" 2>&1 || true

python3 - "$out" <<'EOF'
import json, sys, pathlib
out = pathlib.Path(sys.argv[1])

def counters(name, prefix):
    try:
        runs = json.loads((out / name).read_text())["benchmarks"]
    except (OSError, ValueError, KeyError):
        return {}
    return {b["name"]: b for b in runs if b["name"].startswith(prefix)}

rows = []
sim = next(iter(counters("sim.json", "BM_SimProcess").values()), None)
if sim:
    rows.append(("simulator, Level 1, game s per wall s", f'{sim["game_s_per_wall_s"]:.0f}x', ">= 500x",
                 sim["game_s_per_wall_s"] >= 500))
for units, b in sorted(((int(n.split("/")[1]), b) for n, b in counters("step.json", "BM_StepRatios").items())):
    rows.append((f"run frame with game logic / plain Bullet, {units} units", f'{b["run_ratio"]:.2f}x',
                 "<= 1.3x", b["run_ratio"] <= 1.3))
    rows.append((f"physics step / plain Bullet, {units} units", f'{b["physics_ratio"]:.2f}x', "", None))
stress = None
try:
    for line in (out / "render.log").read_text().splitlines():
        if line.startswith('{"scene"'):
            stress = json.loads(line)
except OSError:
    pass
if stress:
    rows.append((f'Stress fps ({stress["renderer"]})', f'{stress["fps"]:.1f}', ">= 60", stress["fps"] >= 60))
    rows.append(("Stress fps / bare instanced draw", f'{stress["fps_ratio"]:.2f}', ">= 0.5",
                 stress["fps_ratio"] >= 0.5))
    rows.append(("Stress draw calls per frame", str(stress["draw_calls"]), "<= 20", stress["draw_calls"] <= 20))
    rows.append(("play's first frame / bare window", f'{stress["first_frame_ratio"]:.2f}x', "<= 1.3x",
                 stress["first_frame_ratio"] <= 1.3))
    rows.append(("scene's first frame / bare window", f'{stress["first_scene_frame_ratio"]:.2f}x', "", None))
else:
    rows.append(("Stress scene", "not measured", f"see {out}/render.log", False))

width = max(len(r[0]) for r in rows)
print(f'\n{"figure".ljust(width)}  {"measured":>9}  {"goal":>8}')
for name, value, goal, met in rows:
    mark = "" if met is None else ("  met" if met else "  not met")
    print(f"{name.ljust(width)}  {value:>9}  {goal:>8}{mark}")
print(f"\neach benchmark's own output: {out}/")
EOF
