// The lexer's word count, kept by the source reader and the lexer (others read lex_words()).
#pragma once

extern long lex_word_count;
