# The soak's mix of draws, shared by the soak runs of both programs: cycles of 20 normal draws,
# 3 of the blocked number 5 and 2 with both range boxes empty, until $draws draws are done.
# The sourcing script keeps the counters (done_draws, normal, blocked, empty, baseline_kib) and
# defines draw_normal COUNT, draw_with_box FIRST LAST COUNT EXPECTED BOX, alive and rss_kib.
# Usage: run_soak_cycles BLOCKED_BOX EMPTY_RANGE_BOX (how each program names those two boxes)
run_soak_cycles() {
    local blocked_box=$1 empty_range_box=$2 left n
    started=$SECONDS
    while ((done_draws < draws)); do
        left=$((draws - done_draws))
        draw_normal $((left < 20 ? left : 20))
        left=$((draws - done_draws))
        # After the bad input the blocked number is 3.5, which no draw can give.
        if ! $bad_input && ((left > 0)); then
            n=$((left < 3 ? left : 3))
            draw_with_box 5 5 "$n" "" "$blocked_box"
            blocked=$((blocked + n))
        fi
        left=$((draws - done_draws))
        if ((left > 0)); then
            n=$((left < 2 ? left : 2))
            draw_with_box "" "" "$n" 0 "$empty_range_box"
            empty=$((empty + n))
        fi
        alive
        [[ -n $baseline_kib ]] || baseline_kib=$(rss_kib)
        if ((done_draws % 1000 < 25)); then
            echo "$done_draws draws in $((SECONDS - started)) s"
        fi
    done
}
