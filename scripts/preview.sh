#!/usr/bin/env bash
# Shows what a built Ombrix Set does without a display: runs it on a private
# virtual screen, records the screen with ffmpeg from the moment its window
# appears until the last of a few moments, ends it with Escape as a user
# would, and writes
#
#   PREFIX.png   a contact sheet: the screen at each moment, labelled with
#                its time in seconds since the window appeared;
#   PREFIX.webp  the whole recording, animated, at real speed;
#
# then says what it wrote, with the paths of both. The animation opens on a
# nearly uniform grey for its first seconds; the colours come after that.
#
# usage: scripts/preview.sh PROGRAM PREFIX
#
# Settings, from the environment:
#   OMBRIX_PREVIEW_SCREEN   virtual screen size (default 1920x1080)
#   OMBRIX_PREVIEW_MOMENTS  the sheet's moments, whole seconds (default "2 8 15 30");
#                           the recording lasts until the last of them
#   OMBRIX_PREVIEW_FPS      frames a second recorded (default 5)
# Pictures wider than 480 pixels are scaled down to 480.
set -euo pipefail
program=${1:?usage: scripts/preview.sh PROGRAM PREFIX}
prefix=${2:?usage: scripts/preview.sh PROGRAM PREFIX}
screen=${OMBRIX_PREVIEW_SCREEN:-1920x1080}
read -r -a moments <<<"${OMBRIX_PREVIEW_MOMENTS:-2 8 15 30}"
fps=${OMBRIX_PREVIEW_FPS:-5}
last=$(printf '%s\n' "${moments[@]}" | sort -n | tail -n 1)

work=$(mktemp -d)
trap 'stop_virtual_screen; rm -rf "$work"' EXIT
. "$(dirname "$0")/virtual-screen.sh"
start_virtual_screen "$screen" "$work"
show_program "$program" "$work"

mkdir "$work/frames"
echo "recording Ombrix Set for $last s on a virtual $screen screen" >&2
# The output's rate is given too: on a busy machine ffmpeg once wrote 95
# frames for 9.5 s at 5 a second, and the frame taken for 9 s showed the
# screen at about 4.5 s.
ffmpeg -nostdin -loglevel error -f x11grab -framerate "$fps" -video_size "$screen" -i "$DISPLAY" \
  -t "$last.5" -r "$fps" -vf "scale='min(480,iw)':-2" "$work/frames/%05d.png"
end_program

# Frame n (from 1) was taken about (n - 1) / fps seconds after the window
# appeared.
sheet=()
for m in "${moments[@]}"; do
  frame=$(printf '%s/frames/%05d.png' "$work" $((m * fps + 1)))
  [ -f "$frame" ] || { echo "the recording has no frame at $m s" >&2; exit 1; }
  sheet+=(-label "$m s" "$frame")
done
montage -font DejaVu-Sans -pointsize 20 "${sheet[@]}" -geometry +4+4 -background '#202020' -fill white \
  "$prefix.png"
ffmpeg -nostdin -loglevel error -y -framerate "$fps" -i "$work/frames/%05d.png" \
  -c:v libwebp_anim -quality 60 -loop 0 "$prefix.webp"
echo "The preview of Ombrix Set, from a virtual screen with no display needed:"
echo "  the screen at ${#moments[@]} moments (a contact sheet): $prefix.png"
echo "  the whole run, animated: $prefix.webp"
