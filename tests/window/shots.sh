# Sourced by the window tests' scripts that run on the virtual screen.
# take_shots <page output> <file prefix>: a screenshot of the screen for each "SHOT name" line of
# the page's output not yet taken, as <prefix><name>.png. The window's drawing reaches the screen a
# moment after the page: a blank one is taken again, for up to 5 s.
shots_taken=0
take_shots() {
  local names shot try
  mapfile -t names < <(grep -a -o "SHOT [0-9a-z-]*$" "$1" | sed 's/.*SHOT //')
  while [ "$shots_taken" -lt ${#names[@]} ]; do
    shot="$2${names[$shots_taken]}.png"
    for try in $(seq 25); do
      import -window root "$shot"
      [ "$(convert "$shot" -format %k info:)" -gt 100 ] && break
      sleep 0.2
    done
    shots_taken=$((shots_taken + 1))
  done
}
