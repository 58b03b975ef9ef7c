-- An editor cannot carry the owner's cards off into a collection of their own: not by
-- inviting the owner there first and removing them after, neither through the bulk move
-- nor by changing the card directly.

do $$
begin
  perform test.make_user('owner');
  perform test.make_user('editor');
  perform test.make_user('member');

  perform test.act_admin();
  insert into public.collections (id, user_id, name) values
    (test.uid('S'), test.uid('owner'), 'Shared'),
    (test.uid('S2'), test.uid('owner'), 'Shared too'),
    (test.uid('O'), test.uid('owner'), 'Owner''s private');
  insert into public.collection_collaborators (collection_id, user_id, role) values
    (test.uid('S'), test.uid('editor'), 'editor'),
    (test.uid('S2'), test.uid('editor'), 'editor'),
    (test.uid('S'), test.uid('member'), 'editor');
  insert into public.bookmarks (id, user_id, collection_id, url) values
    (test.uid('k1'), test.uid('owner'), test.uid('S'), 'https://1.example/'),
    (test.uid('k2'), test.uid('owner'), test.uid('S'), 'https://2.example/'),
    (test.uid('m1'), test.uid('member'), test.uid('S'), 'https://m.example/');
end
$$;

do $$
declare
  mine uuid;
  n bigint;
begin
  -- The editor builds a collection of their own and makes the owner and the member its
  -- editors, so that the placement rule lets the cards in.
  perform test.act_as('editor');
  insert into public.collections (user_id, name) values (test.uid('editor'), 'Mine')
  returning id into mine;
  perform public.invite_collaborator(mine, test.email('owner'), 'editor');
  perform public.invite_collaborator(mine, test.email('member'), 'editor');

  perform public.bulk_move_bookmarks(array[test.uid('k1'), test.uid('m1')], mine);
  perform test.fails(format('update public.bookmarks set collection_id = %L where id = %L',
                            mine, test.uid('k2')),
                     '42501', 'an editor moves the owner''s card into their own collection');

  -- Moves among the owner's collections stay possible.
  perform public.bulk_move_bookmarks(array[test.uid('k2')], test.uid('S2'));

  perform public.remove_collaborator(mine, test.uid('owner'));
  perform public.remove_collaborator(mine, test.uid('member'));

  perform test.act_as('owner');
  perform public.remove_collaborator(test.uid('S'), test.uid('editor'));
  perform public.remove_collaborator(test.uid('S2'), test.uid('editor'));

  perform test.act_as('editor');
  perform test.eq(test.rows(format('select 1 from public.bookmarks where id in (%L, %L, %L)',
                                   test.uid('k1'), test.uid('k2'), test.uid('m1'))),
                  0::bigint, 'the removed editor reads none of the cards');
  update public.bookmarks set title = 'kept'
   where id in (test.uid('k1'), test.uid('k2'), test.uid('m1'));
  get diagnostics n = row_count;
  perform test.eq(n, 0::bigint, 'the removed editor changes none of the cards');

  perform test.act_admin();
  perform test.eq(
    (select string_agg(coalesce(c.name, '-'), ',' order by b.url)
       from public.bookmarks b left join public.collections c on c.id = b.collection_id
      where b.id in (test.uid('k1'), test.uid('k2'), test.uid('m1'))),
    'Shared,Shared too,Shared', 'where the cards are');

  -- Their owners still move them anywhere they may.
  perform test.act_as('owner');
  perform public.bulk_move_bookmarks(array[test.uid('k1')], test.uid('O'));
  perform test.eq((select collection_id from public.bookmarks where id = test.uid('k1')),
                  test.uid('O'), 'the owner moves their own card');
end
$$;
