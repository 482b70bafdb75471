function value = quorvant_json_decode (text)
  % value = quorvant_json_decode (text)
  %
  % Decodes JSON text like jsondecode, but keeps every number as the string
  % it is written as, so that the caller can turn it into the nearest double
  % with str2double. (jsondecode's own number reading is off by one unit in
  % the last place for some 17-digit values, which breaks bit-for-bit
  % comparisons.) Numbers inside JSON strings are left alone.

  [strings, between] = regexp (text, '"(?:[^"\\]|\\.)*"', "match", "split");
  between = regexprep (between, '(-?[0-9][0-9.eE+\-]*)', '"$1"');
  pieces = cell (1, numel (between) + numel (strings));
  pieces(1:2:end) = between;
  pieces(2:2:end) = strings;
  value = jsondecode ([pieces{:}], "makeValidName", false);
end
