-- Notes, attachments, highlights and auto-tag rules: access, and what goes with a card.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('stranger');

  perform test.act_admin();
  insert into public.collections (id, user_id, name)
  values (test.uid('S'), test.uid('owner'), 'Shared');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('S'), test.uid('editor'), 'editor'),
    (test.uid('S'), test.uid('viewer'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url) values
    (test.uid('shared card'), test.uid('owner'), test.uid('S'), 'https://s.example/'),
    (test.uid('private card'), test.uid('owner'), null, 'https://p.example/');
end
$$;

-- Notes are private to their author and written on cards the author can read.
do $$
declare
  n bigint;
begin
  perform test.act_as('owner');
  insert into public.notes (bookmark_id, user_id, content)
  values (test.uid('shared card'), test.uid('owner'), 'owner''s note'),
         (test.uid('private card'), test.uid('owner'), 'private note');

  perform test.act_as('viewer');
  insert into public.notes (bookmark_id, user_id, content)
  values (test.uid('shared card'), test.uid('viewer'), 'viewer''s note');
  perform test.eq((select string_agg(content, ',') from public.notes
                    where bookmark_id = test.uid('shared card')),
                  'viewer''s note', 'a member reads only their own notes');
  update public.notes set content = 'changed' where content = 'owner''s note';
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'a member changes the owner''s note');
  perform test.fails(format($q$insert into public.notes (bookmark_id, user_id, content)
                               values (%L, %L, 'x')$q$, test.uid('private card'), test.uid('viewer')),
                     '42501', 'a note on a card one cannot read');
  perform test.fails(format($q$insert into public.notes (bookmark_id, user_id, content)
                               values (%L, %L, 'x')$q$, test.uid('shared card'), test.uid('owner')),
                     '42501', 'a note in someone else''s name');

  perform test.act_as('stranger');
  perform test.eq(test.rows('select 1 from public.notes'), 0::bigint, 'a stranger reads notes');
  perform test.act_anon();
  perform test.fails('select * from public.notes', '42501', 'anon reads notes');
end
$$;

-- Attachments: readers of the card see them; those who may change the card add them,
-- into their own storage folder; the uploader removes them.
do $$
declare
  n bigint;
begin
  perform test.act_as('editor');
  insert into public.bookmark_attachments (id, bookmark_id, user_id, path, name, size, mime)
  values (test.uid('file'), test.uid('shared card'), test.uid('editor'),
          test.uid('editor') || '/' || gen_random_uuid() || '.pdf', 'Report.PDF', 2048, 'application/pdf');
  perform test.fails(format($q$insert into public.bookmark_attachments (bookmark_id, user_id, path, name)
                               values (%L, %L, %L, 'stolen.pdf')$q$,
                            test.uid('shared card'), test.uid('editor'),
                            test.uid('owner') || '/' || gen_random_uuid() || '.pdf'),
                     '42501', 'registering an object from someone else''s folder');

  perform test.act_as('viewer');
  perform test.eq((select name from public.bookmark_attachments where id = test.uid('file')),
                  'Report.PDF', 'a viewer sees the shared card''s file');
  perform test.fails(format($q$insert into public.bookmark_attachments (bookmark_id, user_id, path, name)
                               values (%L, %L, %L, 'mine.pdf')$q$,
                            test.uid('shared card'), test.uid('viewer'),
                            test.uid('viewer') || '/' || gen_random_uuid() || '.pdf'),
                     '42501', 'a viewer attaches a file');

  perform test.act_as('stranger');
  perform test.eq(test.rows('select 1 from public.bookmark_attachments'), 0::bigint,
                  'a stranger sees files');

  perform test.act_as('owner');
  delete from public.bookmark_attachments where id = test.uid('file');
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'the card owner removes someone else''s upload');
  perform test.act_as('editor');
  delete from public.bookmark_attachments where id = test.uid('file');
  get diagnostics n = row_count;
  perform test.eq(n, 1::bigint, 'the uploader removes their file');
end
$$;

-- Highlights are private like notes.
do $$
begin
  perform test.act_as('viewer');
  insert into public.highlights (bookmark_id, user_id, text, color, position_data)
  values (test.uid('shared card'), test.uid('viewer'), 'marked', 'yellow',
          '{"type": "pdf", "page": 1, "attachment_id": "x"}');
  perform test.act_as('owner');
  perform test.eq(test.rows('select 1 from public.highlights'), 0::bigint,
                  'the owner sees a member''s highlights');
  perform test.act_as('stranger');
  perform test.fails(format($q$insert into public.highlights (bookmark_id, user_id, text)
                               values (%L, %L, 'x')$q$, test.uid('shared card'), test.uid('stranger')),
                     '42501', 'a highlight on a card one cannot read');
end
$$;

-- Auto-tag rules belong to one user; the client's update re-sends the owner.
do $$
declare
  n bigint;
begin
  perform test.act_as('owner');
  insert into public.auto_tag_rules (id, user_id, name, conditions, tags)
  values (test.uid('rule'), test.uid('owner'), 'Docs',
          '[{"field": "domain", "operator": "endsWith", "value": "docs.example"}]', array['docs']);
  update public.auto_tag_rules
     set user_id = test.uid('owner'), name = 'Docs 2', enabled = false
   where id = test.uid('rule');
  get diagnostics n = row_count;
  perform test.eq(n, 1::bigint, 'the owner updates a rule with the full write map');
  perform test.fails(format('update public.auto_tag_rules set user_id = %L where id = %L',
                            test.uid('stranger'), test.uid('rule')),
                     '42501', 'giving a rule away');

  perform test.act_as('stranger');
  perform test.eq(test.rows('select 1 from public.auto_tag_rules'), 0::bigint,
                  'a stranger sees rules');
  delete from public.auto_tag_rules where id = test.uid('rule');
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'a stranger deletes a rule');
  perform test.fails(format($q$insert into public.auto_tag_rules (user_id, name) values (%L, 'x')$q$,
                            test.uid('owner')),
                     '42501', 'a rule in someone else''s name');
  perform test.act_anon();
  perform test.fails('select * from public.auto_tag_rules', '42501', 'anon reads rules');
end
$$;

-- A card deleted for good takes its notes, attachments and highlights along.
do $$
begin
  perform test.act_as('owner');
  insert into public.bookmark_attachments (bookmark_id, user_id, path, name)
  values (test.uid('private card'), test.uid('owner'),
          test.uid('owner') || '/' || gen_random_uuid(), 'notes.txt');
  insert into public.highlights (bookmark_id, user_id, text)
  values (test.uid('private card'), test.uid('owner'), 'quote');
  perform public.soft_delete_bookmarks(array[test.uid('private card')]);
  perform public.permanent_delete_bookmarks(array[test.uid('private card')]);

  perform test.act_admin();
  perform test.eq(
    (select count(*) from public.notes where bookmark_id = test.uid('private card'))
      + (select count(*) from public.bookmark_attachments where bookmark_id = test.uid('private card'))
      + (select count(*) from public.highlights where bookmark_id = test.uid('private card')),
    0::bigint, 'rows left behind by a deleted card');
end
$$;
