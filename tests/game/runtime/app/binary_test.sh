#!/usr/bin/env bash
# The real program, headless (SDL's dummy drivers), over an installation
# of the sample game laid out by the installer in a folder of its own.
#
#   binary_test.sh BIN_DIR SAMPLE_DIR menu-exit     recorded clicks open the
#       file menu, choose Exit and answer the quit question YES: the game
#       ends by itself, with status 0
#   binary_test.sh BIN_DIR SAMPLE_DIR second-instance     a second start
#       says the game already runs and ends; the first runs on, and a
#       termination signal still ends it through its normal tail
#   binary_test.sh BIN_DIR SAMPLE_DIR xvfb     on a virtual X display: a
#       screenshot shows the window's menu bar; the game then ends through
#       its menu (skipped, status 77, without Xvfb or ImageMagick)
#   binary_test.sh BIN_DIR SAMPLE_DIR title     on a virtual X display,
#       driven by xdotool: a click skips the logo, the title's menu shows
#       (a screenshot, kept as title-shot.png beside BIN_DIR), new game
#       starts play, and the game ends through its menu (skipped, status
#       77, without Xvfb, ImageMagick or xdotool)
#   binary_test.sh BIN_DIR SAMPLE_DIR playthrough PLAY_TEST     the whole
#       game on a virtual X display, driven by xdotool as a player plays
#       it: the logo skipped, the title, new game, the scenes clicked
#       through, quick save (F5, YES) and quick load (F6), back to the
#       title (F12, YES), new game again with skip (Ctrl) over the pages
#       read, the end, and the title with its appendix item. Screenshots
#       of the title, the first page and the cleared title must equal the
#       pictures of the same checkpoints that the headless play-through
#       (the test program PLAY_TEST) writes; they are kept beside BIN_DIR
#       as playthrough-*.png (skipped, status 77, without Xvfb, ImageMagick
#       or xdotool)
set -euo pipefail

bin=$1 sample=$2 mode=$3 playtest=${4:-}
work=$(mktemp -d /tmp/moriha2-binary-XXXXXX)
first=
xvfb=
cleanup() {
  [ -n "$first" ] && kill -KILL "$first" 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export XDG_RUNTIME_DIR=$work MORIHA2_REGISTRY=$work/MORIHA2.reg
"$bin/moriha2-install" --from "$sample" --to "$work/game" --registry "$MORIHA2_REGISTRY" >/dev/null
cd "$work"

fail() { echo "FAIL: $*"; exit 1; }

# Watch the kernel's lock table: taking the lock to test it could make a
# starting instance believe a game already runs.
held() {
  [ -e "$work/moriha2_app.lock" ] || return 1
  grep -q ":$(stat -c %i "$work/moriha2_app.lock") " /proc/locks
}
wait_held() {
  for _ in $(seq 100); do
    held && return 0
    sleep 0.1
  done
  return 1
}

# Game coordinates in the window: the drawn menu bar lies above them.
bar_height=19
# The colour of (x, y) of the game's picture in the screenshot, as #RRGGBB.
colour_at() {
  convert "$1" -crop "1x1+$2+$(($3 + bar_height))" -depth 8 -format '#%[hex:p{0,0}]' info: | cut -c1-7
}
# The game's visible window. SDL may replace its first window while it
# sets up, so the one taken is the one still there a moment later.
find_window() {
  window=
  local again=
  for _ in $(seq 50); do
    sleep 0.2
    window=$(DISPLAY=$display xdotool search --onlyvisible --pid "$first" 2>/dev/null | tail -1) || true
    [ -n "$window" ] || continue
    sleep 0.3
    again=$(DISPLAY=$display xdotool search --onlyvisible --pid "$first" 2>/dev/null | tail -1) || true
    [ "$window" = "$again" ] && DISPLAY=$display xdotool getwindowgeometry "$window" >/dev/null 2>&1 && return 0
    window=
  done
  return 1
}
# Moves the pointer to (x, y) of the window, finding the window again if
# it was replaced meanwhile.
point_at() {
  for _ in $(seq 5); do
    DISPLAY=$display xdotool mousemove --window "$window" "$1" "$2" 2>/dev/null && return 0
    find_window || break
  done
  fail "the pointer cannot reach the game window"
}
# A screenshot of the game window into file.
shot_of() {
  DISPLAY=$display import -window "$window" "$1" 2>/dev/null && return 0
  find_window && DISPLAY=$display import -window "$window" "$1"
}
# A click as a hand makes it: the release comes a moment after the press
# (the game drops button releases queued behind a press).
click_at() {
  point_at "$1" "$2"
  DISPLAY=$display xdotool mousedown 1
  sleep 0.1
  DISPLAY=$display xdotool mouseup 1
}
title_run() {
  DISPLAY=$display "$bin/moriha2" 2>err.txt &
  first=$!
  wait_held || { cat err.txt; fail "the game never took its lock"; }
  find_window || true
  [ -n "$window" ] || fail "no game window"
  # A click during the logo jumps to the title's background fade.
  click_at 400 $((200 + bar_height))
  point_at 60 $((60 + bar_height))
  # The new-game button in its normal look, the night sky of a first play
  # around it, once the fades are over.
  local button sky
  for _ in $(seq 30); do
    sleep 0.5
    shot_of shot.png
    button=$(colour_at shot.png 450 305)
    [ "$button" = "#2A3354" ] && break
  done
  cp shot.png "$bin/../title-shot.png"
  sky=$(colour_at shot.png 40 200)
  [ "$button" = "#2A3354" ] || fail "no new-game button on the title (colour $button)"
  [ "$sky" != "#000000" ] && [ "$sky" != "#FFFFFF" ] || fail "no title background (colour $sky)"
  # New game: the title fades into the first page of play.
  click_at 400 $((318 + bar_height))
  # The title fades into play over a second; a loaded machine takes longer.
  local after
  for _ in $(seq 20); do
    sleep 0.5
    shot_of play.png
    after=$(colour_at play.png 450 305)
    [ "$after" != "#2A3354" ] && [ "$after" != "#4A64A8" ] && break
  done
  [ "$after" != "#2A3354" ] && [ "$after" != "#4A64A8" ] || fail "the title still shows after new game"
  click_at 5 5
  sleep 0.5
  click_at 10 52
  # The quit question fades in; YES ends the game. A click that comes
  # while the question still fades in is not taken, so click again.
  for _ in $(seq 10); do
    sleep 1
    kill -0 "$first" 2>/dev/null || break
    point_at 325 $((340 + bar_height))
    sleep 0.3
    click_at 325 $((340 + bar_height))
  done
  local status=0
  wait "$first" || status=$?
  first=
  [ "$status" -eq 0 ] || { cat err.txt; fail "the game ended with status $status"; }
  [ -s game/GameErrorLog.txt ] && { iconv -f CP932 -t UTF-8 game/GameErrorLog.txt; fail "the game logged errors"; }
  echo "logo skipped, title shown (button $button, sky $sky), new game played ($after), ended through the menu"
}

# The game's picture (800x600 under the menu strip) of a screenshot.
game_picture() {
  convert "$1" -crop "800x600+0+$bar_height" +repage "$2"
}
# How many pixels of two pictures differ; the area given (x0,y0 x1,y1, or
# none) is left out of the count.
differing() {
  local a=$1 b=$2 area=${3:-}
  if [ -n "$area" ]; then
    convert "$a" -fill black -draw "rectangle $area" masked-a.png
    convert "$b" -fill black -draw "rectangle $area" masked-b.png
    a=masked-a.png b=masked-b.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1 || true
}
# Screenshots until the game's picture equals the expected one (within
# seconds): the fades and the typing have ended then.
await_picture() {
  local expected=$1 name=$2 seconds=$3 area=${4:-} diff=
  for _ in $(seq $((seconds * 2))); do
    sleep 0.5
    shot_of shot.png || continue
    game_picture shot.png "$name"
    diff=$(differing "$name" "$expected" "$area")
    [ "$diff" = 0 ] && { cp "$name" "$bin/../playthrough-$name"; return 0; }
  done
  cp "$name" "$bin/../playthrough-$name"
  fail "$name differs from the headless picture in $diff pixels"
}
# Quick clicks as a player makes them page after page, n of them, on the
# first row of a menu and on the middle door of the mask, where no other
# button lies. One xdotool run makes them all.
page_clicks() {
  local n=$1 steps=() _
  for _ in $(seq "$n"); do steps+=(mousedown 1 sleep 0.03 mouseup 1 sleep 0.05); done
  point_at 400 $((120 + bar_height))
  DISPLAY=$display xdotool "${steps[@]}"
}
key() {
  DISPLAY=$display xdotool key --window "$window" "$1" 2>/dev/null || DISPLAY=$display xdotool key "$1"
}
# The question's YES, clicked until what it leads to holds (the command
# given): a click while the question still fades in is not taken.
answer_yes() {
  sleep 0.8
  for _ in $(seq 8); do
    click_at 325 $((340 + bar_height))
    sleep 0.6
    "$@" && return 0
  done
  return 1
}
title_shown() {
  shot_of shot.png && [ "$(colour_at shot.png 450 305)" = "#2A3354" ]
}
playthrough_run() {
  [ -x "$playtest" ] || fail "no headless play-through program ($playtest)"
  # The headless route first: its pictures are what the screenshots must show.
  mkdir headless
  (cd headless && SDL_VIDEODRIVER=dummy "$playtest" --gtest_filter=PlayThrough.* >log.txt 2>&1) ||
    { cat headless/log.txt; fail "the headless play-through failed"; }
  local start=$SECONDS
  DISPLAY=$display "$bin/moriha2" 2>err.txt &
  first=$!
  wait_held || { cat err.txt; fail "the game never took its lock"; }
  find_window || true
  [ -n "$window" ] || fail "no game window"
  click_at 400 $((200 + bar_height))
  point_at 60 $((60 + bar_height))
  await_picture headless/playthrough-title.png title.png 20
  # New game: the first page types itself out; the page icon blinks.
  click_at 400 $((318 + bar_height))
  point_at 60 $((60 + bar_height))
  await_picture headless/playthrough-page.png page.png 20 "700,500 740,540"
  # The scenes, page by page, up into the picture scene.
  page_clicks 60
  # Quick save asks first; YES writes save/saveq.sav.
  key F5
  answer_yes test -s game/save/saveq.sav || fail "the quick save wrote no save/saveq.sav"
  point_at 60 $((60 + bar_height))
  sleep 0.5
  shot_of shot.png
  game_picture shot.png saved.png
  page_clicks 12
  point_at 60 $((60 + bar_height))
  sleep 0.5
  shot_of shot.png
  game_picture shot.png later.png
  [ "$(differing saved.png later.png)" != 0 ] || fail "the play did not go on after the quick save"
  # Quick load: the saved page fades in again, nearer the picture at the
  # save than the one it replaces (the page icon and the pictures may move).
  key F6
  local loaded=
  for _ in $(seq 10); do
    sleep 0.5
    shot_of shot.png || continue
    game_picture shot.png loaded.png
    [ "$(differing loaded.png saved.png)" -lt "$(differing loaded.png later.png)" ] && { loaded=1; break; }
  done
  [ -n "$loaded" ] || fail "the quick load did not bring back the saved page"
  # Back to the title through its question: the same title as before.
  key F12
  answer_yes title_shown || fail "no title after the return to the title"
  point_at 60 $((60 + bar_height))
  await_picture headless/playthrough-title.png title-again.png 20
  [ -s game/sys/kidoku.dat ] || fail "no sys/kidoku.dat after the return to the title"
  # New game again: skip (Ctrl) runs over the pages read up to the first
  # page not read (a page before a jump into another file may refuse it:
  # a click goes on then, and Ctrl again); then clicks on to the end, where
  # the game returns to the title with its appendix item.
  click_at 400 $((318 + bar_height))
  sleep 1.5
  for _ in $(seq 4); do
    key ctrl
    sleep 1
    page_clicks 1
  done
  local appendix=
  for round in $(seq 40); do
    page_clicks 25
    shot_of shot.png || continue
    appendix=$(colour_at shot.png 450 395)
    [ "$appendix" = "#2A3354" ] && break
  done
  [ "$appendix" = "#2A3354" ] || fail "the game never came back to its title with the appendix (colour $appendix)"
  point_at 60 $((60 + bar_height))
  await_picture headless/playthrough-title-cleared.png title-cleared.png 20
  local played=$((SECONDS - start))
  # Quit through the file menu's Exit and YES.
  click_at 5 5
  sleep 0.5
  click_at 10 52
  for _ in $(seq 10); do
    sleep 1
    kill -0 "$first" 2>/dev/null || break
    point_at 325 $((340 + bar_height))
    sleep 0.3
    click_at 325 $((340 + bar_height))
  done
  local status=0
  wait "$first" || status=$?
  first=
  [ "$status" -eq 0 ] || { cat err.txt; fail "the game ended with status $status"; }
  [ -s game/sys/option.dat ] || fail "no sys/option.dat"
  [ -s game/GameErrorLog.txt ] && { iconv -f CP932 -t UTF-8 game/GameErrorLog.txt; fail "the game logged errors"; }
  echo "played through in ${played}s: title, first page and cleared title equal the headless pictures"
}

case $mode in
  menu-exit)
    printf '# the file menu, Exit, then YES (client y 340 under the menu strip)\n10 click 5 5\n20 click 10 52\n36 move 325 359\n40 press 325 359\n44 release 325 359\n' >replay.txt
    status=0
    timeout 30 "$bin/moriha2" --replay replay.txt 2>err.txt || status=$?
    [ "$status" -eq 0 ] || { cat err.txt; fail "the game did not end through its menu (status $status)"; }
    [ -s game/GameErrorLog.txt ] && { iconv -f CP932 -t UTF-8 game/GameErrorLog.txt; fail "the game logged errors"; }
    echo "ended through the menu"
    ;;
  second-instance)
    "$bin/moriha2" 2>first.txt &
    first=$!
    wait_held || { cat first.txt; fail "the first instance never took its lock"; }
    status=0
    timeout 30 "$bin/moriha2" 2>second.txt || status=$?
    [ "$status" -eq 0 ] || fail "the second instance ended with status $status"
    grep -q '既にゲームが起動されています。' second.txt || { cat second.txt; fail "no already-running message"; }
    kill -0 "$first" 2>/dev/null || fail "the first instance did not run on"
    kill -TERM "$first"
    status=0
    wait "$first" || status=$?
    first=
    [ "$status" -eq 0 ] || fail "the first instance ended with status $status after SIGTERM"
    flock -n "$work/moriha2_app.lock" true || fail "the lock is still held"
    echo "second instance refused; first ran on and ended cleanly"
    ;;
  xvfb|title|playthrough)
    command -v Xvfb >/dev/null && command -v import >/dev/null || { echo "no Xvfb or import"; exit 77; }
    [ "$mode" != xvfb ] && ! command -v xdotool >/dev/null && { echo "no xdotool"; exit 77; }
    # Xvfb picks a free display itself and says which: two of these tests
    # running at once cannot both take the same number.
    display=
    Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$work/display.txt" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do
      [ -s "$work/display.txt" ] && break
      sleep 0.1
    done
    [ -s "$work/display.txt" ] && display=":$(head -n1 "$work/display.txt")"
    [ -n "$display" ] || fail "no free display"
    for _ in $(seq 50); do
      DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
      command -v xdpyinfo >/dev/null || { sleep 1; break; }
      sleep 0.1
    done
    printf '# the file menu, Exit and YES, after about eight seconds
240 click 5 5
255 click 10 52
272 move 325 359
275 press 325 359
279 release 325 359
' >replay.txt
    unset SDL_VIDEODRIVER
    # SDL's X11 video opens a D-Bus connection that lives until the process
    # ends; a leak-checking build is not to count it.
    echo "leak:libdbus-1.so" >lsan.supp
    export LSAN_OPTIONS="suppressions=$work/lsan.supp${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
    if [ "$mode" = title ]; then
      title_run
      exit 0
    fi
    if [ "$mode" = playthrough ]; then
      playthrough_run
      exit 0
    fi
    DISPLAY=$display "$bin/moriha2" --replay replay.txt 2>err.txt &
    first=$!
    wait_held || { cat err.txt; fail "the game never took its lock"; }
    sleep 2
    DISPLAY=$display import -window root shot.png
    # The drawn menu bar: a strip of its light grey as wide as the window.
    bar=$(convert shot.png -fill black +opaque '#F0F0F0' -fill white -opaque '#F0F0F0' -format '%[fx:mean*w*h]' info:)
    [ "${bar%.*}" -ge 12000 ] || fail "no menu bar in the screenshot ($bar pixels of its grey)"
    status=0
    wait "$first" || status=$?
    first=
    [ "$status" -eq 0 ] || { cat err.txt; fail "the game ended with status $status"; }
    echo "the window showed its menu bar ($bar pixels) and ended through its menu"
    ;;
  *) fail "unknown mode $mode" ;;
esac
