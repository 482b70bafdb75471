function expect_quorvant_error (f, nout, identifier, words)
  % expect_quorvant_error (f, nout, identifier, words)
  %
  % Calls f with nout outputs and requires it to fail with the given error
  % identifier and a message that contains each string of the cell array words.
  outputs = cell (1, max (nout, 1));
  try
    if (nout == 0)
      f ();
    else
      [outputs{1:nout}] = f ();
    end
  catch err
    if (! strcmp (err.identifier, identifier))
      error ("expected identifier %s, got %s (%s)", identifier, err.identifier, err.message);
    end
    for i = 1:numel (words)
      if (isempty (strfind (err.message, words{i})))
        error ("the message of %s lacks \"%s\": %s", identifier, words{i}, err.message);
      end
    end
    return;
  end
  error ("expected the error %s, but the call succeeded", identifier);
end
