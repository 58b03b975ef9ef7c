-- Collections: who sees and changes them, the parent rules, and what a deletion does.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('viewer');
  perform test.make_user('stranger');

  perform test.act_as('owner');
  insert into public.collections (id, user_id, name) values
    (test.uid('shared'), test.uid('owner'), 'Shared'),
    (test.uid('a'), test.uid('owner'), 'A'),
    (test.uid('b'), test.uid('owner'), 'B'),
    (test.uid('c'), test.uid('owner'), 'C');

  perform test.act_as('stranger');
  insert into public.collections (id, user_id, name)
  values (test.uid('foreign'), test.uid('stranger'), 'Foreign');

  perform test.act_admin();
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('shared'), test.uid('editor'), 'editor'),
    (test.uid('shared'), test.uid('viewer'), 'viewer');
end
$$;

-- Reading: owners their own, members the shared ones, nobody anything else.
do $$
declare
  c record;
begin
  for c in
    select * from (values ('owner', 4::bigint), ('editor', 1::bigint), ('viewer', 1::bigint),
                          ('stranger', 1::bigint)) as v (who, visible)
  loop
    perform test.act_as(c.who);
    perform test.eq(test.rows(format(
      'select 1 from public.collections where id in (%L, %L, %L, %L, %L)',
      test.uid('shared'), test.uid('a'), test.uid('b'), test.uid('c'), test.uid('foreign'))),
      c.visible, c.who || ' sees collections');
  end loop;
  perform test.act_as('viewer');
  perform test.eq((select name from public.collections where id = test.uid('shared')), 'Shared',
                  'a member reads the shared collection');

  perform test.act_anon();
  perform test.fails('select * from public.collections', '42501', 'anon reads collections');
end
$$;

-- Writing: only the owner, and only as themselves.
do $$
declare
  who text;
begin
  foreach who in array array['editor', 'viewer', 'stranger'] loop
    perform test.act_as(who);
    update public.collections set name = 'Taken' where id = test.uid('shared');
    delete from public.collections where id = test.uid('shared');
  end loop;
  perform test.act_admin();
  perform test.eq((select name from public.collections where id = test.uid('shared')), 'Shared',
                  'members and strangers neither rename nor delete');

  perform test.act_as('stranger');
  perform test.fails(format($q$insert into public.collections (user_id, name) values (%L, 'X')$q$,
                            test.uid('owner')),
                     '42501', 'creating a collection for someone else');
  perform test.act_anon();
  perform test.fails($q$insert into public.collections (user_id, name)
                        values (gen_random_uuid(), 'X')$q$,
                     '42501', 'anon creates a collection');
end
$$;

-- Parents: own collections only, never a cycle.
do $$
begin
  perform test.act_as('owner');
  update public.collections set parent_id = test.uid('a') where id = test.uid('b');
  update public.collections set parent_id = test.uid('b') where id = test.uid('c');

  perform test.fails(format('update public.collections set parent_id = %L where id = %L',
                            test.uid('a'), test.uid('a')),
                     '23514', 'a collection as its own parent');
  perform test.fails(format('update public.collections set parent_id = %L where id = %L',
                            test.uid('b'), test.uid('a')),
                     '23514', 'a two-step cycle');
  perform test.fails(format('update public.collections set parent_id = %L where id = %L',
                            test.uid('c'), test.uid('a')),
                     '23514', 'a three-step cycle');
  perform test.fails(format('update public.collections set parent_id = %L where id = %L',
                            test.uid('foreign'), test.uid('a')),
                     '23514', 'a parent owned by someone else');

  perform test.act_as('editor');
  perform test.fails(format($q$insert into public.collections (user_id, name, parent_id)
                               values (%L, 'Sub', %L)$q$, test.uid('editor'), test.uid('shared')),
                     '23514', 'an editor nests a collection under the shared one');
end
$$;

-- Deleting a collection: sub-collections move to the top level, its cards (the owner's
-- and an editor's) become unsorted, memberships and invite links go with it.
do $$
begin
  perform test.act_as('owner');
  insert into public.bookmarks (id, user_id, collection_id, url)
  values (test.uid('card in b'), test.uid('owner'), test.uid('b'), 'https://b.example/');
  perform test.act_as('editor');
  insert into public.bookmarks (id, user_id, collection_id, url)
  values (test.uid('editor card'), test.uid('editor'), test.uid('shared'), 'https://e.example/');
  perform test.act_as('owner');
  perform public.create_invite_link(test.uid('shared'), 'viewer', 7);

  delete from public.collections where id in (test.uid('b'), test.uid('shared'));

  perform test.act_admin();
  perform test.eq((select parent_id from public.collections where id = test.uid('c')), null::uuid,
                  'sub-collection of a deleted parent');
  perform test.eq((select count(*) from public.bookmarks
                    where id in (test.uid('card in b'), test.uid('editor card'))
                      and collection_id is null),
                  2::bigint, 'cards of deleted collections are unsorted');
  perform test.eq((select count(*) from public.collection_collaborators
                    where collection_id = test.uid('shared')), 0::bigint,
                  'memberships of a deleted collection');
  perform test.eq((select count(*) from public.collection_invites
                    where collection_id = test.uid('shared')), 0::bigint,
                  'invite links of a deleted collection');
end
$$;
