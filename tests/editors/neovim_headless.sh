# Sourced by the Neovim tests. run_neovim SECONDS ARGUMENTS... runs Neovim headless, without a
# user's configuration, in the test's directory $work with ARGUMENTS after its own options and
# its output in $work/nvim.out, then shows the results its script wrote to $work/result.txt; the
# test fails when there are none.
run_neovim() {
  local seconds=$1
  shift
  (cd "$work" && timeout -k 5 "$seconds" nvim --headless -u NONE -i NONE -n "$@") \
    </dev/null >"$work/nvim.out" 2>&1 || {
    echo "nvim ended with $?"
    cat "$work/nvim.out"
  }
  [ -f "$work/result.txt" ] || {
    echo "no result from Neovim"
    cat "$work/nvim.out"
    exit 1
  }
  cat "$work/result.txt"
}
