AAA

C C
