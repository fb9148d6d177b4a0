| rand: the pseudo-random generator behind Rand and Random.
|
|   bsr rand  ->  d0.w = next number, 0 to 32767
|   changes a0, d1, d2 (and the condition codes); everything else is kept.
|
| A linear congruential generator modulo 2^32:
|   seed = seed * 0x41C64E6D + 12345
|   result = (seed >> 8) & 0x7FFF
| The 68000 only multiplies 16 x 16 -> 32 bits, so with
|   seed = sh:sl (high and low word) and a = ah:al = 0x41C6:0x4E6D
| the product modulo 2^32 is
|   al*sl + ((al*sh + ah*sl) << 16)
| (ah*sh only reaches bits 32 and up and is dropped).
|
| Layout (56 bytes, position-independent: the seed is reached PC-relative):
|   0   code
|   48  zero word
|   50  seed, 32 bits, 1 when the program is loaded
|   54  two zero bytes of padding

        .text
rand:
        lea     seed(pc), a0
        move.w  (a0), d1                | sh
        mulu.w  #0x4E6D, d1             | al*sh
        move.w  2(a0), d0               | sl
        move.w  d0, d2
        mulu.w  #0x41C6, d2             | ah*sl
        add.w   d2, d1                  | low words of the cross products
        swap    d1                      | ... moved to the high word
        clr.w   d1
        mulu.w  #0x4E6D, d0             | al*sl
        add.l   d1, d0                  | seed * a modulo 2^32
        addi.l  #12345, d0
        move.l  d0, (a0)
        lsr.l   #8, d0
        andi.w  #0x7FFF, d0
        rts

        .org    48                      | fails to assemble if the code grows past 48
        .word   0
        .org    50
seed:   .long   1
        .word   0
        .org    56                      | the routine is exactly 56 bytes
