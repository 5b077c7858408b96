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
#   binary_test.sh BIN_DIR SAMPLE_DIR config     on a virtual X display,
#       driven by xdotool: the title's settings item opens the
#       configuration screen, the BGM slider is dragged from 9 to 3 (a
#       screenshot, kept as config-shot.png beside BIN_DIR), a right click
#       goes back to the title, the game ends through its menu and its
#       option.dat keeps the new level (skipped, status 77, as for title)
#   binary_test.sh BIN_DIR SAMPLE_DIR backlog     on a virtual X display,
#       driven by xdotool: new game, a few pages, the wheel opens the
#       backlog (a screenshot, kept as backlog-shot.png beside BIN_DIR), a
#       right click goes back to play, and the game ends through its menu
#       (skipped, status 77, without Xvfb, ImageMagick or xdotool)
#   binary_test.sh BIN_DIR SAMPLE_DIR flowchart     on a virtual X display,
#       driven by xdotool, for a player who has finished the scenario (the
#       settings file written by moriha2-option): the title's appendix
#       opens the flow chart with the mouse (screenshots of the route
#       selection and the prologue chart, kept as flowchart-shot.png and
#       flowchart-chart-shot.png beside BIN_DIR), a right click goes back,
#       and the game ends through its menu (skipped, status 77, without
#       Xvfb, ImageMagick or xdotool)
#   binary_test.sh BIN_DIR SAMPLE_DIR music-room     the same display and
#       tools, over the settings file of a player who has seen the ending
#       (written by moriha2-option): the appendix menu opens the music
#       room with the mouse, a track is chosen and played (a screenshot,
#       kept as music-room-shot.png beside BIN_DIR, its play time running),
#       the back button returns to the title, and the game ends through its
#       menu
#   binary_test.sh BIN_DIR SAMPLE_DIR save     on a virtual X display,
#       driven by xdotool: from play, F2 opens the save screen, a click on
#       an empty slot saves into it (a screenshot, kept as save-shot.png
#       beside BIN_DIR, shows its thumbnail and date line), and the game
#       ends through its menu (skipped, status 77, as title)
#   binary_test.sh BIN_DIR SAMPLE_DIR cg     over the settings file of a
#       player who has seen the ending (written by moriha2-option), on a
#       virtual X display the mouse opens the title's appendix menu and the CG gallery (a screenshot, kept as
#       cg-shot.png beside BIN_DIR), and the game ends through its menu
#       (skipped, status 77, without Xvfb, ImageMagick or xdotool)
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
#   binary_test.sh BIN_DIR SAMPLE_DIR sound     SDL's disk audio driver
#       takes what the game plays at its title for about ten seconds: the
#       title music must reach the device (not silence, not clipped), and
#       the game ends through its menu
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
  kill -0 "$first" 2>/dev/null || { cat err.txt; fail "the game ended by itself"; }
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
# The colour at (x, y) of a fresh screenshot into file, once it is the
# one wanted (at most tries half-seconds, 20 by default); the colour seen
# last.
wait_colour() {
  local seen=
  for _ in $(seq "${5:-20}"); do
    shot_of "$1"
    seen=$(colour_at "$1" "$2" "$3")
    [ "$seen" = "$4" ] && break
    sleep 0.5
  done
  echo "$seen"
}
right_click() {
  DISPLAY=$display xdotool mousedown 3
  sleep 0.1
  DISPLAY=$display xdotool mouseup 3
}
# The game in a real window on the virtual display (arguments go to the
# game), its window found.
start_game() {
  DISPLAY=$display "$bin/moriha2" "$@" 2>err.txt &
  first=$!
  wait_held || { cat err.txt; fail "the game never took its lock"; }
  find_window || true
  [ -n "$window" ] || fail "no game window"
}
# A click during the logo jumps to the title's background fade; then the
# title's menu, its new-game button in the normal look (in shot.png).
to_title_menu() {
  click_at 400 $((200 + bar_height))
  point_at 60 $((60 + bar_height))
  local button
  button=$(wait_colour shot.png 450 305 "#2A3354" 30)
  [ "$button" = "#2A3354" ] || fail "no title menu (colour $button)"
}
# The file menu's Exit and the question's YES: the game must end with
# status 0 and no error logged. A click that comes while the question
# still fades in is not taken, so YES is clicked until the game ends.
quit_through_menu() {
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
  [ -s game/GameErrorLog.txt ] && { iconv -f CP932 -t UTF-8 game/GameErrorLog.txt; fail "the game logged errors"; }
  return 0
}
title_run() {
  start_game
  to_title_menu
  cp shot.png "$bin/../title-shot.png"
  # The night sky of a first play around the buttons.
  local sky
  sky=$(colour_at shot.png 40 200)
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
  quit_through_menu
  echo "logo skipped, title shown (sky $sky), new game played ($after), ended through the menu"
}

# The configuration screen with the mouse: the colours checked are the
# sample's own (the option panel of setting_BG, the BGM slider's knob, fill
# and track in settingbutton's bars, the bar's rows at y 362..369).
config_run() {
  start_game
  to_title_menu
  # The settings item of the sample's title layout.
  click_at 400 $((498 + bar_height))
  local panel
  panel=$(wait_colour config.png 45 75 "#1C2440")
  [ "$panel" = "#1C2440" ] || fail "the configuration screen does not show (colour $panel)"
  local knob
  knob=$(colour_at config.png 737 366)
  [ "$knob" = "#FFFFFF" ] || fail "the BGM slider does not stand at 9 (colour $knob)"
  # Dragged by hand: pressed on the knob, moved to value 3, let go.
  point_at 740 $((366 + bar_height))
  DISPLAY=$display xdotool mousedown 1
  sleep 0.3
  for x in 720 690 660 630 617; do
    point_at "$x" $((366 + bar_height))
    sleep 0.1
  done
  sleep 0.3
  DISPLAY=$display xdotool mouseup 1
  point_at 700 $((40 + bar_height))
  sleep 0.5
  shot_of config.png
  cp config.png "$bin/../config-shot.png"
  local fill track
  knob=$(colour_at config.png 617 366)
  fill=$(colour_at config.png 570 366)
  track=$(colour_at config.png 700 366)
  [ "$knob" = "#FFFFFF" ] && [ "$fill" = "#80C0F0" ] && [ "$track" = "#303850" ] ||
    fail "the BGM slider did not move to 3 (knob $knob, fill $fill, track $track)"
  # A right click leaves for the title (the release a moment after the
  # press, as for the left button).
  right_click
  local button
  button=$(wait_colour shot.png 450 305 "#2A3354")
  [ "$button" = "#2A3354" ] || fail "the title does not come back after the right click (colour $button)"
  quit_through_menu
  # option.dat: 8 + 48 N + 292 S bytes of variables, then the settings
  # block; word 16 is the BGM level.
  local numbers strings offset level
  numbers=$(od -An -tu4 -N4 game/sys/option.dat | tr -d ' ')
  strings=$(od -An -tu4 -j4 -N4 game/sys/option.dat | tr -d ' ')
  offset=$((8 + 48 * numbers + 292 * strings + 16 * 4))
  level=$(od -An -td4 -j"$offset" -N4 game/sys/option.dat | tr -d ' ')
  [ "$level" = 3 ] || fail "option.dat keeps BGM level $level, not 3"
  echo "configuration opened from the title, BGM slider dragged to 3 (kept in option.dat), back to the title by a right click"
}

# The backlog: new game from the title, three pages, the wheel, a right
# click and out through the menu.
backlog_run() {
  start_game
  to_title_menu
  click_at 400 $((318 + bar_height))
  sleep 2
  # Three pages; each click shows the next.
  for _ in 1 2 3; do
    click_at 400 $((300 + bar_height))
    sleep 1
  done
  # The wheel turned away from the player opens the backlog: its scroll
  # track lies along the right edge.
  local track
  DISPLAY=$display xdotool click 4
  track=$(wait_colour backlog.png 765 300 "#1C2230")
  cp backlog.png "$bin/../backlog-shot.png"
  [ "$track" = "#1C2230" ] || fail "no backlog after the wheel (colour $track at its track)"
  # A right click goes back to play (its release a moment after the press).
  right_click
  local after
  for _ in $(seq 20); do
    sleep 0.5
    shot_of play.png
    after=$(colour_at play.png 765 300)
    [ "$after" != "#1C2230" ] && break
  done
  [ "$after" != "#1C2230" ] || fail "the backlog still shows after a right click"
  quit_through_menu
  echo "three pages played, the wheel opened the backlog, a right click left it, ended through the menu"
}

flowchart_run() {
  # A player who has played the sample to its end: the appendix shows and
  # the prologue's route and its scenes passed are lit.
  "$bin/moriha2-option" --to "$work/game" g_clear=1 g_flow_prologue=1 g_Prologue-01=1 g_Prologue-02=1 \
    g_Prologue-03=1 g_Prologue-ED=1 >/dev/null
  start_game
  to_title_menu
  # Its appendix (おまけ): the flow chart item lies where the scenario item
  # of the main menu was.
  local seen
  click_at 400 $((408 + bar_height))
  point_at 60 $((60 + bar_height))
  sleep 2
  click_at 400 $((453 + bar_height))
  # The route selection: the prologue lit under the pointer, the west town
  # locked and dark.
  point_at 356 $((130 + bar_height))
  seen=$(wait_colour flow.png 356 130 "#4868B0")
  cp flow.png "$bin/../flowchart-shot.png"
  [ "$seen" = "#4868B0" ] || fail "no lit prologue route on the flow chart (colour $seen)"
  local locked
  locked=$(colour_at flow.png 356 220)
  [ "$locked" = "#283048" ] || fail "the locked west-town route is not dark (colour $locked)"
  # The prologue chart: its first scene passed and lit, the fourth not.
  click_at 356 $((130 + bar_height))
  point_at 20 $((300 + bar_height))
  seen=$(wait_colour chart.png 316 114 "#F0C060")
  cp chart.png "$bin/../flowchart-chart-shot.png"
  [ "$seen" = "#F0C060" ] || fail "the prologue's first scene is not lit (colour $seen)"
  local dark
  dark=$(colour_at chart.png 316 312)
  [ "$dark" = "#303848" ] || fail "the prologue's fourth scene is not dark (colour $dark)"
  # A right click: the route selection again.
  right_click
  seen=$(wait_colour back.png 356 220 "#283048")
  [ "$seen" = "#283048" ] || fail "a right click did not go back to the route selection (colour $seen)"
  quit_through_menu
  echo "flow chart opened from the title's appendix: prologue route lit, its chart lit, back by a right click"
}

# The music room, opened from the title's appendix menu.
music_room_run() {
  "$bin/moriha2-option" --to "$work/game" g_clear=1 || fail "no settings file"
  start_game
  click_at 400 $((200 + bar_height))
  point_at 60 $((60 + bar_height))
  # The appendix item (only after the ending) in its normal look.
  local colour
  colour=$(wait_colour shot.png 450 395 "#2A3354" 30)
  [ "$colour" = "#2A3354" ] || fail "no appendix item on the title (colour $colour)"
  click_at 400 $((408 + bar_height))
  point_at 60 $((60 + bar_height))
  # The appendix menu's frame, then its music item in the normal look.
  for _ in $(seq 20); do
    sleep 0.5
    shot_of shot.png
    [ "$(colour_at shot.png 42 300)" = "#C0A0E0" ] && [ "$(colour_at shot.png 450 305)" = "#2A3354" ] && break
  done
  [ "$(colour_at shot.png 42 300)" = "#C0A0E0" ] && [ "$(colour_at shot.png 450 305)" = "#2A3354" ] ||
    fail "no appendix menu with its music item (colours $(colour_at shot.png 42 300), $(colour_at shot.png 450 305))"
  click_at 400 $((318 + bar_height))
  point_at 60 $((60 + bar_height))
  # The room: its first track button in the normal look.
  colour=$(wait_colour room.png 220 142 "#283048")
  [ "$colour" = "#283048" ] || fail "the music room did not open (colour $colour)"
  # The first track: a click selects it, a second plays it.
  click_at 160 $((142 + bar_height))
  sleep 0.5
  click_at 160 $((142 + bar_height))
  point_at 60 $((580 + bar_height))
  sleep 0.5
  shot_of room-start.png
  sleep 2.5
  shot_of room.png
  cp room.png "$bin/../music-room-shot.png"
  local lit start now
  lit=$(colour_at room.png 220 142)
  [ "$lit" = "#4868B0" ] || fail "the chosen track is not lit (colour $lit)"
  # The seconds' digit of the play time moved on.
  start=$(convert room-start.png -crop "16x32+448+$((24 + bar_height))" -depth 8 -format '%#' info:)
  now=$(convert room.png -crop "16x32+448+$((24 + bar_height))" -depth 8 -format '%#' info:)
  [ "$start" != "$now" ] || fail "the play time does not run"
  # Back: the title's appendix menu again.
  click_at 728 $((568 + bar_height))
  point_at 60 $((60 + bar_height))
  colour=$(wait_colour after.png 450 305 "#2A3354")
  [ "$colour" = "#2A3354" ] || fail "the title did not come back after the room (colour $colour)"
  quit_through_menu
  echo "appendix menu opened the music room, track lit ($lit) with its time running, back to the title, ended"
}

# The save screen from play: F2 over the first page, a click on slot 3.
save_run() {
  start_game
  to_title_menu
  click_at 400 $((318 + bar_height))
  # Play's first page, then F2 over it; the save screen's background has
  # its mark in the top right corner.
  local mark=
  for _ in $(seq 20); do
    sleep 1
    point_at 400 $((300 + bar_height))
    DISPLAY=$display xdotool key F2
    sleep 1
    shot_of shot.png
    mark=$(colour_at shot.png 720 38)
    [ "$mark" = "#C8D4F4" ] && break
  done
  [ "$mark" = "#C8D4F4" ] || fail "F2 did not open the save screen (colour $mark)"
  # Slot 3 is empty: a click saves without a question.
  click_at 544 $((112 + bar_height))
  for _ in $(seq 20); do
    [ -s game/save/save3.sav ] && break
    sleep 0.5
  done
  [ -s game/save/save3.sav ] || fail "no save3.sav after the click on slot 3"
  # The pointer stays on the slot: lit, with its date line at the bottom.
  sleep 1
  shot_of save.png
  cp save.png "$bin/../save-shot.png"
  local lit unlit
  lit=$(colour_at save.png 544 112)
  unlit=$(colour_at save.png 112 112)
  [ "$lit" != "$unlit" ] || fail "slot 3 looks as the empty slot 0 ($lit)"
  quit_through_menu
  echo "save screen opened by F2 (mark $mark), slot 3 saved (lit $lit, empty $unlit), ended through the menu"
}

# The CG gallery from the title's appendix menu of a player who has seen
# the ending.
cg_run() {
  "$bin/moriha2-option" --to game g_clear=1 >/dev/null || fail "g_clear could not be set"
  start_game
  click_at 400 $((200 + bar_height))
  point_at 60 $((60 + bar_height))
  # The appendix item, once the title's menu shows it.
  local item
  item=$(wait_colour shot.png 450 395 "#2A3354" 30)
  [ "$item" = "#2A3354" ] || fail "no appendix item on the title (colour $item)"
  click_at 400 $((408 + bar_height))
  sleep 1.5
  # The appendix menu: its CG item (the second), then the gallery.
  click_at 400 $((363 + bar_height))
  point_at 400 $((580 + bar_height))
  local strip thumb
  strip=$(wait_colour cg.png 400 20 "#10131C")
  cp cg.png "$bin/../cg-shot.png"
  thumb=$(colour_at cg.png 112 112)
  [ "$strip" = "#10131C" ] || fail "no CG gallery (colour $strip)"
  quit_through_menu
  echo "appendix shown ($item), CG gallery opened (strip $strip, first thumbnail $thumb), ended through the menu"
}

# The game's picture (800x600 under the menu strip) of a screenshot.
game_picture() {
  convert "$1" -crop "800x600+0+$bar_height" +repage "$2"
}
# How many pixels of two pictures differ; the area given (x0,y0 x1,y1, or
# none) is left out of the count. Pictures of two sizes differ as a whole:
# compare would look for the smaller inside the larger and could find it.
differing() {
  local a=$1 b=$2 area=${3:-} sizes size_a size_b
  sizes=$(identify -format '%wx%h ' "$a" "$b")
  read -r size_a size_b <<<"$sizes"
  [ "$size_a" = "$size_b" ] || { echo "all (sizes $size_a and $size_b)"; return 0; }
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
  start_game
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
  local changed
  changed=$(differing saved.png later.png)
  [[ $changed =~ ^[1-9][0-9]*$ ]] || fail "the play did not go on after the quick save ($changed)"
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
  quit_through_menu
  [ -s game/sys/option.dat ] || fail "no sys/option.dat"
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
  xvfb|title|config|flowchart|music-room|save|cg|playthrough|backlog)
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
    # Every mode but the menu-bar check has its own run.
    [ "$mode" = xvfb ] || { "${mode//-/_}_run"; exit 0; }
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
  sound)
    printf '# the title with its music, then the file menu, Exit and YES\n300 click 5 5\n320 click 10 52\n336 move 325 359\n340 press 325 359\n344 release 325 359\n' >replay.txt
    status=0
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/out.raw timeout 60 "$bin/moriha2" --replay replay.txt 2>err.txt ||
      status=$?
    [ "$status" -eq 0 ] || { cat err.txt; fail "the game did not end through its menu (status $status)"; }
    [ -s out.raw ] || fail "nothing reached the sound device"
    # 16-bit samples: how many are not silent, and the loudest.
    read -r samples sounding peak < <(od -An -v -td2 -w2 out.raw |
      awk '{ v = $1 < 0 ? -$1 : $1; n++; if (v > 0) s++; if (v > p) p = v } END { print n, s + 0, p + 0 }')
    [ "$sounding" -gt $((samples / 4)) ] && [ "$peak" -gt 1000 ] && [ "$peak" -lt 32767 ] ||
      fail "the title music did not reach the device ($sounding of $samples samples sound, peak $peak)"
    echo "the title music reached the sound device ($sounding of $samples samples sound, peak $peak)"
    ;;
  *) fail "unknown mode $mode" ;;
esac
