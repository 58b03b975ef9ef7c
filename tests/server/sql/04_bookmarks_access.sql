-- Cards: what the owner, an editor, a viewer, another user and an anonymous caller may
-- read and write directly.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('stranger');

  perform test.act_admin();
  insert into public.collections (id, user_id, name) values
    (test.uid('S'), test.uid('owner'), 'Shared'),
    (test.uid('P'), test.uid('owner'), 'Private'),
    (test.uid('E'), test.uid('editor'), 'Editor''s own');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('S'), test.uid('editor'), 'editor'),
    (test.uid('S'), test.uid('viewer'), 'viewer');
  insert into public.bookmarks (id, user_id, collection_id, url, deleted_at) values
    (test.uid('o_s'), test.uid('owner'), test.uid('S'), 'https://o-s.example/', null),
    (test.uid('o_s_trash'), test.uid('owner'), test.uid('S'), 'https://o-t.example/', now()),
    (test.uid('o_p'), test.uid('owner'), test.uid('P'), 'https://o-p.example/', null),
    (test.uid('o_u'), test.uid('owner'), null, 'https://o-u.example/', null),
    (test.uid('e_s'), test.uid('editor'), test.uid('S'), 'https://e-s.example/', null),
    (test.uid('x'), test.uid('stranger'), null, 'https://x.example/', null);
end
$$;

-- Reading.
do $$
declare
  c record;
  seen text;
begin
  for c in
    select * from (values
      ('owner', 'e_s,o_p,o_s,o_s_trash,o_u'),
      ('editor', 'e_s,o_s'),
      ('viewer', 'e_s,o_s'),
      ('stranger', 'x')) as v (who, cards)
  loop
    perform test.act_as(c.who);
    select string_agg(n, ',' order by n) into seen
      from unnest(array['o_s', 'o_s_trash', 'o_p', 'o_u', 'e_s', 'x']) as n
     where exists (select 1 from public.bookmarks b where b.id = test.uid(n));
    perform test.eq(seen, c.cards, c.who || ' sees cards');
  end loop;

  perform test.act_anon();
  perform test.fails('select * from public.bookmarks', '42501', 'anon reads cards');
end
$$;

-- Adding cards: into one's own space, or a collection one edits; always as oneself.
do $$
begin
  perform test.act_as('editor');
  insert into public.bookmarks (user_id, collection_id, url)
  values (test.uid('editor'), test.uid('S'), 'https://new-by-editor.example/');
  perform test.fails(format($q$insert into public.bookmarks (user_id, collection_id, url)
                               values (%L, %L, 'https://x/')$q$, test.uid('owner'), test.uid('S')),
                     '42501', 'an editor adds a card in the owner''s name');

  perform test.act_as('viewer');
  perform test.fails(format($q$insert into public.bookmarks (user_id, collection_id, url)
                               values (%L, %L, 'https://x/')$q$, test.uid('viewer'), test.uid('S')),
                     '42501', 'a viewer adds a card');

  perform test.act_as('stranger');
  perform test.fails(format($q$insert into public.bookmarks (user_id, collection_id, url)
                               values (%L, %L, 'https://x/')$q$, test.uid('stranger'), test.uid('S')),
                     '42501', 'a stranger adds a card to someone''s collection');

  perform test.act_as('owner');
  perform test.fails(format($q$insert into public.bookmarks (user_id, collection_id, url)
                               values (%L, %L, 'https://x/')$q$, test.uid('owner'), test.uid('E')),
                     '42501', 'adding to a collection one is not a member of');

  perform test.act_anon();
  perform test.fails($q$insert into public.bookmarks (user_id, url)
                        values (gen_random_uuid(), 'https://x/')$q$,
                     '42501', 'anon adds a card');
end
$$;

-- Changing cards: a write one may not make matches no row, like the REST layer's PATCH.
do $$
declare
  c record;
  n bigint;
begin
  for c in
    select * from (values
      ('editor', 'o_s', 1), ('viewer', 'o_s', 0), ('stranger', 'o_s', 0),
      ('editor', 'o_s_trash', 0), ('editor', 'o_p', 0), ('owner', 'e_s', 1),
      ('viewer', 'e_s', 0)) as v (who, card, changed)
  loop
    perform test.act_as(c.who);
    update public.bookmarks set is_favorite = not is_favorite where id = test.uid(c.card);
    get diagnostics n = row_count;
    perform test.eq(n, c.changed::bigint, c.who || ' changes ' || c.card);
  end loop;
end
$$;

-- Moving cards: the card's owner must be able to edit the destination, and whoever
-- moves it must still be able to edit it afterwards.
do $$
begin
  perform test.act_as('editor');
  perform test.fails(format('update public.bookmarks set collection_id = %L where id = %L',
                            test.uid('E'), test.uid('o_s')),
                     '42501', 'an editor moves the owner''s card into their own collection');
  perform test.fails(format('update public.bookmarks set collection_id = null where id = %L',
                            test.uid('o_s')),
                     '42501', 'an editor takes the owner''s card out of the collection');
  update public.bookmarks set collection_id = test.uid('E') where id = test.uid('e_s');
  update public.bookmarks set collection_id = test.uid('S') where id = test.uid('e_s');

  perform test.act_as('owner');
  update public.bookmarks set collection_id = test.uid('S') where id = test.uid('o_u');
  perform test.eq((select collection_id from public.bookmarks where id = test.uid('o_u')),
                  test.uid('S'), 'the owner files a card into the shared collection');

  perform test.fails(format('delete from public.bookmarks where id = %L', test.uid('o_p')),
                     '42501', 'deleting a card directly');
end
$$;

-- A role change freezes nothing that is already there: the former editor keeps editing
-- their own card, the owner keeps editing it too, but no new card comes in.
do $$
declare
  n bigint;
begin
  perform test.act_admin();
  update public.collection_collaborators set role = 'viewer'
   where collection_id = test.uid('S') and user_id = test.uid('editor');

  perform test.act_as('owner');
  update public.bookmarks set title = 'by owner' where id = test.uid('e_s');
  get diagnostics n = row_count;
  perform test.eq(n, 1::bigint, 'owner edits a former editor''s card');

  perform test.act_as('editor');
  update public.bookmarks set title = 'by author' where id = test.uid('e_s');
  get diagnostics n = row_count;
  perform test.eq(n, 1::bigint, 'a former editor edits their own card');
  update public.bookmarks set title = 'not mine' where id = test.uid('o_s');
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'a former editor edits the owner''s card');
  perform test.fails(format($q$insert into public.bookmarks (user_id, collection_id, url)
                               values (%L, %L, 'https://x/')$q$, test.uid('editor'), test.uid('S')),
                     '42501', 'a former editor adds a card');

  -- Removed members see nothing of the collection but their own cards.
  perform test.act_admin();
  delete from public.collection_collaborators
   where collection_id = test.uid('S') and user_id = test.uid('editor');
  perform test.act_as('editor');
  perform test.eq(test.rows(format('select 1 from public.bookmarks where collection_id = %L',
                                   test.uid('S'))),
                  2::bigint, 'a removed member sees only their own cards');
end
$$;
